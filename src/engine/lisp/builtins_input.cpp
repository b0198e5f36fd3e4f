// INITGET and the GET* requests: each reads its arguments, shows the pending output and
// suspends the run with a request that the session answers.
#include "base/utf8.h"
#include "engine/lisp/builtins.h"
#include "engine/lisp/input_requests.h"
#include "engine/session/session.h"

namespace quodra::lisp {

namespace {

// A missing argument and nil both give an empty prompt, so the caller can't tell them apart. The
// count is tested first: two arguments fail as too many, whatever their types.
std::expected<std::string, LispError> prompt_arg(const Args& a) {
  if (a.size() > 1) return std::unexpected(LispError{"too many arguments", false});
  if (a.empty() || a[0].is_nil()) return std::string();
  if (a[0].tag() != LispTag::Str) return std::unexpected(lisp_bad_argument_error("stringp", a[0]));
  return std::string(a[0].text());
}

// base stays empty when no point was given, which point_request relies on to refuse a Corner
// request without one.
struct PointPrompt {
  std::optional<LispPoint> base;
  std::string prompt;
};
// Arguments are told apart by type, not by position: a string becomes the prompt and a list the
// base point, so ("To: " (0 0)) and ((0 0) "To: ") give the same result. A nil is skipped but
// still counts towards the limit of two.
std::expected<PointPrompt, LispError> point_prompt_args(const Args& a, bool corner) {
  PointPrompt out;
  for (const LispValue& v : a) {
    if (v.is_nil()) continue;
    if (v.tag() == LispTag::Str) {
      out.prompt = v.text();
    } else if (v.is_list()) {
      auto p = lisp_value_to_point(v);
      if (!p) return std::unexpected(lisp_bad_argument_error("2D/3D point", v));
      out.base = p;
    } else {
      return std::unexpected(lisp_bad_argument_error(corner ? "2D/3D point" : "stringp", v));
    }
  }
  // Tested after the loop, so a wrongly typed argument is reported before an excess one.
  if (a.size() > 2) return std::unexpected(LispError{"too many arguments", false});
  return out;
}

// Last step of the requests here, reached once their arguments have passed. It uses up the pending
// INITGET settings, so they apply to one request; a call that fails on its arguments doesn't get
// this far and leaves them pending.
LispBuiltinResult request(LispContext& ctx, LispInputKind kind, std::string prompt, std::optional<LispPoint> base,
                          bool spaces = false) {
  LispInputRequest r{kind, std::move(prompt), base};
  if (ctx.interp.pending_initget) {
    r.bits = ctx.interp.pending_initget->first;
    r.keywords = std::move(ctx.interp.pending_initget->second);
    ctx.interp.pending_initget.reset();
  }
  r.spaces = spaces;
  // Must come before the suspend, so that text printed so far is shown ahead of the prompt.
  // Without a session there is nowhere to show it and it stays pending.
  if (ctx.session) lisp_show_output_at_request(*ctx.session, ctx.interp);
  return LispOutcome::Suspend{std::move(r)};
}

LispBuiltinResult point_request(LispContext& ctx, Args& a, LispInputKind kind) {
  auto pp = point_prompt_args(a, kind == LispInputKind::Corner);
  if (!pp) return std::unexpected(pp.error());
  if (kind == LispInputKind::Corner && !pp->base) return fail("too few arguments");
  return request(ctx, kind, std::move(pp->prompt), pp->base);
}

LispBuiltinResult plain_request(LispContext& ctx, Args& a, LispInputKind kind) {
  auto p = prompt_arg(a);
  if (!p) return std::unexpected(p.error());
  return request(ctx, kind, std::move(*p), std::nullopt);
}

}  // namespace

// Stores the settings for the next request. The assignment at the end replaces earlier settings
// even when no argument was given, and a bad argument returns before it, leaving the earlier ones
// as they were. Among several integers or strings the last one counts.
LispBuiltinResult bi_initget(LispContext& ctx, Args& a) {
  std::uint32_t bits = 0;
  std::vector<std::string> keywords;
  for (const LispValue& v : a) {
    if (v.is_nil()) continue;
    if (v.tag() == LispTag::Int) {
      bits = static_cast<std::uint32_t>(v.as_int());
    } else if (v.tag() == LispTag::Str) {
      keywords.clear();
      std::u32string text = base::utf8_to_u32(v.text());
      std::u32string word;
      // Ends the current word and keeps the part before its first comma: "Yes,Y No" gives "Yes"
      // and "No". Without a comma, find returns npos and substr takes the whole word. Runs of
      // spaces leave the word empty and add nothing.
      auto flush = [&] {
        if (word.empty()) return;
        std::u32string kw = word.substr(0, word.find(U','));
        keywords.push_back(base::u32_to_utf8(kw));
        word.clear();
      };
      for (char32_t c : text) {
        if (base::is_unicode_space(c))
          flush();
        else
          word += c;
      }
      // The last word has no space after it to end it.
      flush();
    } else {
      return bad_type("stringp", v);
    }
  }
  ctx.interp.pending_initget = std::pair{bits, std::move(keywords)};
  return LispValue();
}
LispBuiltinResult bi_getpoint(LispContext& ctx, Args& a) { return point_request(ctx, a, LispInputKind::Point); }
LispBuiltinResult bi_getcorner(LispContext& ctx, Args& a) { return point_request(ctx, a, LispInputKind::Corner); }
LispBuiltinResult bi_getdist(LispContext& ctx, Args& a) { return point_request(ctx, a, LispInputKind::Distance); }
LispBuiltinResult bi_getangle(LispContext& ctx, Args& a) { return point_request(ctx, a, LispInputKind::Angle); }
LispBuiltinResult bi_getorient(LispContext& ctx, Args& a) { return point_request(ctx, a, LispInputKind::Orient); }
LispBuiltinResult bi_getreal(LispContext& ctx, Args& a) { return plain_request(ctx, a, LispInputKind::Real); }
LispBuiltinResult bi_getint(LispContext& ctx, Args& a) { return plain_request(ctx, a, LispInputKind::Int); }
LispBuiltinResult bi_getkword(LispContext& ctx, Args& a) { return plain_request(ctx, a, LispInputKind::Keyword); }
LispBuiltinResult bi_entsel(LispContext& ctx, Args& a) { return plain_request(ctx, a, LispInputKind::Entsel); }
LispBuiltinResult bi_getstring(LispContext& ctx, Args& a) {
  if (a.size() > 2) return fail("too many arguments");
  bool spaces = false;
  std::string prompt;
  // A single argument may be either one: a string is the prompt, and anything else is the flag
  // that allows spaces.
  if (a.size() == 1) {
    if (a[0].tag() == LispTag::Str)
      prompt = a[0].text();
    else
      spaces = !a[0].is_nil();
  } else if (a.size() == 2) {
    // With two arguments the position decides, so even a string in first place is just a non-nil
    // flag.
    spaces = !a[0].is_nil();
    if (a[1].tag() == LispTag::Str)
      prompt = a[1].text();
    else if (!a[1].is_nil())
      return bad_type("stringp", a[1]);
  }
  return request(ctx, LispInputKind::String, std::move(prompt), std::nullopt, spaces);
}

}  // namespace quodra::lisp
