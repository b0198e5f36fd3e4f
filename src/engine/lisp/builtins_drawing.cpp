// Built-ins that reach the session: system variables, symbol tables, unit texts,
// COMMAND, AUTOLOAD and the user-input requests.
#include <cmath>
#include <charconv>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/lisp/builtins.h"
#include "engine/lisp/input_requests.h"
#include "engine/lisp/lisp_json.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/reader.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"

namespace quodra::lisp {

namespace {

// Names the variables that the session keeps in degrees and LISP sees in radians. GETVAR and
// SETVAR must share this one test, or a value read and written back would change. Case and
// surrounding blanks are ignored.
bool is_angle_variable(std::string_view name) {
  std::string n = base::ascii_to_upper(base::trim_unicode(name));
  for (std::string_view a : {"ANGBASE", "CHAMFERD", "DIMJOGANG", "HPANG", "POLARANG", "SNAPANG", "VIEWTWIST"})
    if (n == a) return true;
  return false;
}

// Returns the fallback when there is no session, the variable cannot be read, or its value is not
// an integer, so callers never have to handle an error.
std::int64_t int_variable(const engine::Session* s, std::string_view name, std::int64_t fallback) {
  if (!s) return fallback;
  auto v = engine::get_system_variable(*s, name);
  if (!v || !v->is_number_integer()) return fallback;
  return v->get<std::int64_t>();
}

// Null when there is no session, no current document, or a document slot without a drawing. The
// pointer is borrowed from the slot and must not outlive the call.
const doc::Drawing* current_drawing(const LispContext& ctx) {
  if (!ctx.session) return nullptr;
  const engine::DocumentSlot* slot = ctx.session->current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

LispValue pair(int code, LispValue v) { return lisp_cons(LispValue::integer(code), std::move(v)); }

// ByLayer and ByBlock use the reserved numbers 256 and 0, an indexed colour gives its own index,
// and any other kind of colour is reported as 7.
std::int32_t color_code(const doc::Color& c) {
  if (std::holds_alternative<doc::Color::ByLayer>(c.v)) return 256;
  if (std::holds_alternative<doc::Color::ByBlock>(c.v)) return 0;
  if (auto* i = std::get_if<doc::Color::Index>(&c.v)) return i->value;
  return 7;
}

// ((0 . type) (2 . name) (70 . 0) more...): the entry of a table whose records carry no flags.
LispValue plain_table_entry(const char* type, std::string_view name, std::vector<LispValue> more) {
  // The name pair with code 2 must be present, because TBLSEARCH finds a record by it.
  std::vector<LispValue> items{pair(0, lisp_string_value(type)), pair(2, lisp_string_value(std::string(name))),
                               pair(70, LispValue::integer(0))};
  for (LispValue& m : more) items.push_back(std::move(m));
  return lisp_list_from_values(std::move(items));
}

// Flags 1 frozen + 4 locked; the colour number negated for a layer that is off.
std::vector<LispValue> lisp_layer_entries(const std::vector<doc::Layer>& layers) {
  std::vector<LispValue> out;
  for (const doc::Layer& l : layers) {
    std::int32_t color = color_code(l.color);
    // A layer of colour 3 that is off reads as (62 . -3), so a caller needs the absolute value to
    // get the colour itself.
    if (!l.on) color = -color;
    std::vector<LispValue> items{pair(0, lisp_string_value("LAYER")), pair(2, lisp_string_value(l.name)),
                                 pair(70, LispValue::integer((l.frozen ? 1 : 0) + (l.locked ? 4 : 0))),
                                 pair(62, LispValue::integer(color)), pair(6, lisp_string_value(l.linetype))};
    out.push_back(lisp_list_from_values(std::move(items)));
  }
  return out;
}

std::vector<LispValue> lisp_dimstyle_entries(const std::vector<doc::DimStyle>& styles) {
  std::vector<LispValue> out;
  for (const doc::DimStyle& s : styles) out.push_back(plain_table_entry("DIMSTYLE", s.name, {}));
  return out;
}

// In block-name order, each with its base point as (10 x y z).
std::vector<LispValue> lisp_block_entries(const std::map<std::string, doc::SharedBlock>& blocks) {
  std::vector<LispValue> out;
  for (const auto& [name, block] : blocks) {
    const geom::Vec3 b = block->base_point;
    double xyz[3] = {b.x, b.y, b.z};
    // Consing 10 onto the coordinate list yields the flat form (10 x y z), not a pair holding a
    // nested list.
    out.push_back(plain_table_entry("BLOCK", name, {lisp_cons(LispValue::integer(10), lisp_list_of_reals(xyz))}));
  }
  return out;
}

// Builds the records afresh from the drawing on each call. The table name must already be in upper
// case; an unknown one gives an empty vector, which TBLSEARCH and TBLNEXT turn into nil. The order
// matters, because stored table positions are indexes into this vector.
std::vector<LispValue> lisp_table_records(const doc::Drawing& d, const std::string& table) {
  std::vector<LispValue> out;
  const auto rec = plain_table_entry;
  if (table == "LAYER") {
    out = lisp_layer_entries(d.layers);
  } else if (table == "LTYPE") {
    for (const doc::Linetype& l : d.linetypes) out.push_back(rec("LTYPE", l.name, {pair(3, lisp_string_value(l.description))}));
  } else if (table == "STYLE") {
    for (const doc::TextStyle& s : d.text_styles)
      out.push_back(rec("STYLE", s.name,
                        {pair(40, LispValue::real(s.height)), pair(41, LispValue::real(s.width_factor)),
                         pair(3, lisp_string_value(s.font))}));
  } else if (table == "BLOCK") {
    out = lisp_block_entries(d.blocks);
  } else if (table == "DIMSTYLE") {
    out = lisp_dimstyle_entries(d.dim_styles);
  } else if (table == "APPID") {
    // The drawing is not consulted for this table: it always holds the single record ACAD.
    out.push_back(rec("APPID", "ACAD", {}));
  }
  return out;
}

// What the session refused of a COMMAND argument is echoed and the call goes on; a
// caller that runs the routine for a result (a script run, a structured call) is told
// of it, so that a routine whose command was refused is not reported as done.
void echo_error(engine::Session& s, const engine::Outcome& r) {
  if (!r) engine::echo_refused_input(s, r.error().text());
}

}  // namespace

LispBuiltinResult bi_getvar(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (!ctx.session) return LispValue();
  auto v = engine::get_system_variable(*ctx.session, a[0].text());
  if (!v) return LispValue();
  // Converts degrees to radians, so a stored 90 is returned as about 1.5708. The result is a real
  // even when the variable holds an integer.
  if (v->is_number() && is_angle_variable(a[0].text())) return LispValue::real(v->get<double>() * kDegToRad);
  return json_to_lisp_value(*v);
}

LispBuiltinResult bi_setvar(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  std::string shown = lisp_value_to_text(a[0], true);
  // An empty result means the value has no JSON form, and the call fails before the session is
  // asked.
  std::optional<nlohmann::json> j = lisp_to_json_value(a[1]);
  if (!j) return fail("variable setting rejected: " + shown + " value too large");
  if (j->is_number() && is_angle_variable(a[0].text())) {
    // Multiplying by about 57.3 can overflow: 1e307 radians becomes infinite in degrees. JSON has
    // no infinity, so null is passed on in its place.
    double deg = j->get<double>() * kRadToDeg;
    *j = std::isfinite(deg) ? nlohmann::json(deg) : nlohmann::json(nullptr);
  }
  if (!ctx.session) return std::unexpected(LispError{"no active document", false});
  auto r = engine::set_system_variable(*ctx.session, a[0].text(), *j);
  if (!r) {
    std::string m = "variable setting rejected: " + shown + " " + lisp_value_to_text(a[1], true);
    // Only this kind of refusal adds its reason; for the others the message ends with the name and
    // the value.
    if (auto* na = std::get_if<engine::CommandError::NotAvailable>(&r.error().v)) m += " (" + na->reason + ")";
    // The printed name and value are cut on their own, so the words before them stay whole.
    return fail(std::move(m));
  }
  // Returns the argument as the caller gave it, so an angle comes back in radians and not in the
  // degrees that were stored.
  return std::move(a[1]);
}

LispBuiltinResult bi_tblsearch(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 3);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (a[1].tag() != LispTag::Str) return bad_type("stringp", a[1]);
  const doc::Drawing* d = current_drawing(ctx);
  if (!d) return LispValue();
  // Upper case serves both the table lookup and the key in table_positions; TBLNEXT folds the name
  // the same way, so the two share one position.
  std::string table = base::ascii_to_upper(a[0].text());
  std::vector<LispValue> records = lisp_table_records(*d, table);
  // The charge grows with the table, since all records are built even when the first one matches.
  lisp_charge_work(20 * records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Popping consumes the list it works on, so the search walks a separate handle and records[i]
    // can still be returned whole.
    LispValue cursor = records[i];
    while (auto e = lisp_pop_car(cursor)) {
      // Skips entries that are not an integer code 2 pair, such as the type pair in front of the
      // name.
      if (!e->is_list() || e->cons().car.tag() != LispTag::Int || e->cons().car.as_int() != 2) continue;
      if (base::ascii_iequal(lisp_value_to_text(e->cons().cdr, false), a[1].text())) {
        // With a third argument that is not nil, the next TBLNEXT continues after this record: a
        // match at index 2 stores 3. Without it the stored position stays as it was.
        if (a.size() == 3 && !a[2].is_nil()) ctx.interp.table_positions[table] = i + 1;
        return records[i];
      }
      // A record has one name, so after a mismatch the rest of its entries need not be read.
      break;
    }
  }
  return LispValue();
}

LispBuiltinResult bi_tblnext(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  const doc::Drawing* d = current_drawing(ctx);
  if (!d) return LispValue();
  std::string table = base::ascii_to_upper(a[0].text());
  std::vector<LispValue> records = lisp_table_records(*d, table);
  lisp_charge_work(20 * records.size());
  bool rewind = a.size() == 2 && !a[1].is_nil();
  // A table not stepped through before gets position 0 from the map. The position is an index and
  // not a name, so if the table changes between calls, stepping continues in the new order.
  std::size_t p = rewind ? 0 : ctx.interp.table_positions[table];
  // The position advances even past the end, so further calls keep returning nil until a second
  // argument that is not nil rewinds the table.
  ctx.interp.table_positions[table] = p + 1;
  return p < records.size() ? records[p] : LispValue();
}

LispBuiltinResult bi_rtos(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 3);
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  double x = a[0].number();
  // Only an integer argument overrides the variable; nil or a real such as 2.0 falls back to
  // LUNITS, and to 2 (decimal) without a session.
  std::int64_t mode = a.size() > 1 && a[1].tag() == LispTag::Int ? a[1].as_int() : int_variable(ctx.session, "LUNITS", 2);
  std::int64_t prec = a.size() > 2 && a[2].tag() == LispTag::Int ? a[2].as_int() : int_variable(ctx.session, "LUPREC", 4);
  // Applies to a mode taken from LUNITS as well as to one passed in.
  if (mode < 1 || mode > 5) return fail("bad argument value: rtos mode " + std::to_string(mode));
  // Modes other than decimal are formatted entirely by format_distance; the DIMZIN handling below
  // belongs to mode 2 alone.
  if (mode != 2) return lisp_string_value(engine::format_distance(x, mode, prec));
  std::int64_t dimzin = int_variable(ctx.session, "DIMZIN", 0);
  // The precision is clamped rather than refused, so 12 gives 8 places and -1 gives none.
  std::string s = engine::format_decimal(x, static_cast<int>(std::clamp<std::int64_t>(prec, 0, 8)));
  // Drops the sign of a value that rounded to zero: -0.00001 at four places would read "-0.0000"
  // and becomes "0.0000". A text with any other digit, such as "-0.5", keeps its sign.
  if (s.size() > 1 && s.starts_with("-0") && s.find_first_not_of("-.0") == std::string::npos) s.erase(0, 1);
  // Bit 8 removes trailing zeros, so "2.5000" becomes "2.5" and "3.0000" becomes "3". The test for
  // a point protects whole numbers: without it "100" would shrink to "1".
  if ((dimzin & 8) && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    while (s.back() == '.') s.pop_back();
  }
  // Bit 4 removes the leading zero: "0.5" becomes ".5" and "-0.5" becomes "-.5". This runs after
  // the trailing zeros are gone, and a bare "0" is left alone.
  if ((dimzin & 4) && s.size() > 1) {
    if (s.starts_with("0."))
      s.erase(0, 1);
    else if (s.starts_with("-0.") && s.size() > 2)
      s = "-." + s.substr(3);
  }
  return lisp_string_value(std::move(s));
}

LispBuiltinResult bi_angtos(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 3);
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  // As in RTOS, an argument that is not an integer is ignored in favour of the variable. Mode and
  // precision go to format_angle as they are, with no range check here.
  std::int64_t mode = a.size() > 1 && a[1].tag() == LispTag::Int ? a[1].as_int() : int_variable(ctx.session, "AUNITS", 0);
  std::int64_t prec = a.size() > 2 && a[2].tag() == LispTag::Int ? a[2].as_int() : int_variable(ctx.session, "AUPREC", 0);
  return lisp_string_value(engine::format_angle(a[0].number(), mode, prec));
}

LispBuiltinResult bi_distof(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  // Text that cannot be read as a distance gives nil rather than an error, so a routine can test
  // the result.
  std::optional<double> d = engine::parse_distance(base::trim_ascii(a[0].text()));
  return d ? LispValue::real(*d) : LispValue();
}

// The text is read like a typed angle: in the drawing's AUNITS, ANGBASE and ANGDIR,
// with "<<" bypassing the zero direction and sense. A unit outside 0 to 4, or a unit
// argument that is not an integer, reads nothing.
LispBuiltinResult bi_angtof(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  const doc::Drawing* d = current_drawing(ctx);
  // Without a drawing the default angle settings apply, so the function still works.
  engine::AngleSettings settings = d ? engine::angle_settings(d->header) : engine::AngleSettings{};
  if (a.size() == 2 && !a[1].is_nil()) {
    if (a[1].tag() != LispTag::Int || a[1].as_int() < 0 || a[1].as_int() > 4) return LispValue();
    // Changes a local copy: the unit argument replaces AUNITS for this call, while base angle and
    // direction still come from the drawing.
    settings.aunits = a[1].as_int();
  }
  std::optional<double> r = engine::parse_angle_text(settings, a[0].text());
  return r ? LispValue::real(*r) : LispValue();
}

// The program keeps one coordinate system (the world), so every conversion is the
// identity; the result is always a 3D point.
LispBuiltinResult bi_trans(LispContext&, Args& a) {
  LISP_ARITY(a, 3, 4);
  auto p = lisp_value_to_point(a[0]);
  if (!p) return bad_type("2D/3D point", a[0]);
  double xyz[3] = {p->x, p->y, p->z};
  return lisp_list_of_reals(xyz);
}

LispBuiltinResult bi_command(LispContext& ctx, Args& a) {
  // Charged per argument with a minimum of one, so a bare (command) costs 2000 and three arguments
  // cost 6000. This comes first, before any input can reach the session.
  lisp_charge_work(2000 * std::max<std::size_t>(1, a.size()));
  if (!ctx.session) return std::unexpected(LispError{"no active document", false});
  engine::Session& s = *ctx.session;
  if (a.empty()) {
    // COMMAND without arguments cancels the running command; with none running it does nothing.
    if (s.running) engine::cancel_command(s);
    return LispValue();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const LispValue& v = a[i];
    // Read again for each argument, because the one before may have started a command or finished
    // it. Values other than text are dropped when no command is running.
    const bool running = s.running.has_value();
    switch (v.tag()) {
      case LispTag::Nil:
        break;
      case LispTag::Int:
        if (running) echo_error(s, engine::submit_text_input(s, std::to_string(v.as_int()), false));
        break;
      case LispTag::Real:
        if (running) echo_error(s, engine::submit_text_input(s, lisp_plain_real_text(v.as_real()), false));
        break;
      case LispTag::Str: {
        std::string_view t = v.text();
        // A lone backslash is the pause for user input. The built-in cannot wait, so it returns a
        // suspend outcome and leaves the loop.
        if (t == "\\") {
          if (!running) break;
          std::vector<LispValue> rest(a.begin() + static_cast<std::ptrdiff_t>(i) + 1, a.end());
          if (rest.empty()) return LispOutcome::Suspend{LispCommandPause{}};
          // The arguments after the pause are not submitted yet. They are handed to COMMAND again
          // once the user has answered, so they pass through this same loop with the session's
          // state at that time.
          return LispOutcome::SuspendThenApply{LispCommandPause{}, std::move(rest),
                                               lisp_symbol_value(ctx.interp, lisp_symbol("COMMAND"))};
        }
        if (running) {
          // An empty string stands for Enter while a command is running. With none running, blank
          // text is ignored and any other text starts a command.
          echo_error(s, t.empty() ? engine::submit_input(s, engine::CommandInput::enter())
                                  : engine::submit_text_input(s, t, false));
        } else if (!base::trim_unicode(t).empty()) {
          echo_error(s, engine::start_command(s, t));
        }
        break;
      }
      case LispTag::List: {
        // Tried first, so a coordinate list is always a point. Any other list must begin with an
        // entity name, as in the (ename (x y)) form that ENTSEL returns.
        if (lisp_value_to_point(v)) {
          if (running) echo_error(s, *submit_lisp_point(s, v));
          break;
        }
        const LispValue& head = v.cons().car;
        if (head.tag() != LispTag::Ename) return bad_type("command argument", v);
        if (running) {
          doc::Handle h{head.handle()};
          auto at = lisp_value_to_point(lisp_car(v.cons().cdr));
          std::optional<engine::Prompt> prompt = engine::active_prompt(s);
          // The pick point is passed on only when the active prompt asks for a selection;
          // otherwise the entity goes in by its handle alone and the point is dropped.
          if (at && prompt && prompt->select)
            echo_error(s, engine::submit_input(s, {engine::CommandInput::Pick{{h, {at->x, at->y}}}}));
          else
            echo_error(s, engine::submit_input(s, engine::CommandInput::handles({h})));
        }
        break;
      }
      case LispTag::Ename:
        if (running) echo_error(s, engine::submit_input(s, engine::CommandInput::handles({doc::Handle{v.handle()}})));
        break;
      case LispTag::Pickset:
        if (running) {
          // The handles are copied under the lock, and the inner block releases it before the
          // submit, so the command never runs while the selection set is locked.
          std::vector<doc::Handle> hs;
          {
            std::lock_guard guard(v.pickset().lock);
            for (std::uint64_t h : v.pickset().handles) hs.push_back(doc::Handle{h});
          }
          echo_error(s, engine::submit_input(s, engine::CommandInput::handles(std::move(hs))));
        }
        break;
      default:
        // Ends the call with an error, but the arguments before this one have already reached the
        // session and are not undone.
        return bad_type("command argument", v);
    }
  }
  return LispValue();
}

// AUTOLOAD binds each command name to a small function that loads the file and then
// runs the command the file defined. The stub clears its own name before loading, so a
// file that does not define the command ends with a message instead of the stub calling
// itself for ever. Names are held to letters, digits, - and _ because they become part
// of the stub's source text.
LispBuiltinResult bi_autoload(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (!lisp_is_proper_list(a[1])) return bad_type("listp", a[1]);
  // Printed in its quoted, escaped form, so it can stand as a string literal in the stub's source.
  const std::string file = lisp_value_to_text(a[0], true);
  // A second copy for the error message, where the name sits inside another string literal. A
  // quote or backslash would end or distort that literal, so both become slashes; the load itself
  // still uses `file`.
  std::string safe(a[0].text());
  for (char& c : safe)
    if (c == '"' || c == '\\') c = '/';
  // Stubs are bound one by one, so when a later name is refused, the commands before it stay
  // defined.
  for (const LispValue& n : lisp_list_to_values(a[1])) {
    if (n.tag() != LispTag::Str) return bad_type("stringp", n);
    std::string name = base::ascii_to_upper(n.text());
    bool plain = !name.empty();
    for (char c : name)
      plain = plain && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
    if (!plain) return bad_type("command name", n);
    const std::string cmd = "C:" + name;
    // For the name "box2" the stub clears C:BOX2, loads the file, then calls C:BOX2 if the file
    // has set it and prints the message otherwise. The closing (princ) makes the stub return
    // quietly.
    auto stub = lisp_read_one("(lambda () (setq " + cmd + " nil) (load " + file + ") (if " + cmd + " (" + cmd +
                              ") (princ \"\\n; error: " + safe + " did not define " + name + "\")) (princ))");
    if (!stub) return std::unexpected(stub.error());
    // The cdr strips the LAMBDA symbol and leaves parameters and body, the same form that
    // function_value passes for a quoted lambda.
    auto fn = lisp_make_lambda(std::nullopt, lisp_cdr(*stub));
    if (!fn) return std::unexpected(fn.error());
    if (auto r = lisp_set_symbol(ctx.interp, lisp_symbol(cmd), std::move(*fn)); !r) return std::unexpected(r.error());
  }
  return LispValue();
}

}  // namespace quodra::lisp
