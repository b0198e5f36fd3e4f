/*
 * Turns what the user enters at a LISP input request into the value the routine receives, or into
 * a message that refuses it. deliver_input_to_lisp_request sorts the input by type; typed text
 * that reads as a point takes the same path as a picked one. The request's bits steer the checks:
 * 1 refuses Enter, 2 zero, 4 negative numbers, 64 leaves z out of distances, 128 returns
 * unreadable text as a string. A distance or angle may need two points, and the first then comes
 * back as a FirstPoint. Printed output is echoed by two functions that share the output_echoed_at
 * mark.
 */
#include "engine/lisp/input_requests.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/pick/picking.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/typed_point.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::lisp {

namespace {

using K = LispInputKind;

// Brings an angle into one turn from 0. fmod keeps the sign of its argument, so -π/2 stays
// negative and becomes 3π/2 by the addition.
double turn(double a) {
  double r = std::fmod(a, 2 * std::numbers::pi);
  return r < 0 ? r + 2 * std::numbers::pi : r;
}

// With bit 128 the routine takes text that cannot be read as the kind asked for. It gets the text
// as typed, not the trimmed form that the parsers saw.
LispInputOutcome refuse(const LispInputRequest& r, std::string_view text, std::string_view message) {
  if (r.bits & 128) return lisp_string_value(std::string(text));
  return lisp_input_message(message);
}

LispValue point_value(LispPoint p) {
  double xyz[3] = {p.x, p.y, p.z};
  return lisp_list_of_reals(xyz);
}

}  // namespace

LispInputOutcome lisp_input_message(std::string_view text) { return LispAnswerMessage{std::string(text)}; }

// Zero and negative values are refused independently: with bit 4 alone 0 passes, with bit 2 alone
// -5 passes.
LispInputOutcome check_lisp_number(std::uint32_t bits, double v, bool integer) {
  if ((bits & 2) && v == 0) return lisp_input_message("Value must be nonzero.");
  if ((bits & 4) && v < 0) return lisp_input_message("Value must be positive.");
  if (!integer) return LispValue::real(v);
  // Saturating, so that no value reaches the routine as another by wrapping.
  if (std::isnan(v)) return LispValue::integer(0);
  // Both limits are exact as doubles, so the cast at the end sees values strictly between them,
  // where it is defined and cuts toward zero. NaN has to be gone by here, since it would fail both
  // comparisons and reach the cast.
  if (v <= static_cast<double>(INT32_MIN)) return LispValue::integer(INT32_MIN);
  if (v >= static_cast<double>(INT32_MAX)) return LispValue::integer(INT32_MAX);
  return LispValue::integer(static_cast<std::int32_t>(v));
}

// Echoes the complete lines of the pending output. A last piece without a line feed stays for the
// next call, which may complete it, unless `all` is set.
void flush_lisp_output(engine::Session& session, LispInterpreter& interp, bool all) {
  std::string& out = interp.pending_output;
  std::size_t start = 0;
  while (true) {
    std::size_t lf = out.find('\n', start);
    if (lf == std::string::npos) break;
    std::string_view line(out.data() + start, lf - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty line shows only right after this output's own last line: a line feed that
    // starts printed text leaves no blank line after a prompt, two in a row leave one.
    if (!line.empty() || interp.output_echoed_at == session.history.size()) engine::session_echo(session, line);
    // Set even when an empty line was not shown. With "\n\nabc" after a prompt, the first line
    // feed shows nothing but moves the mark, so the second one shows a blank line.
    interp.output_echoed_at = session.history.size();
    start = lf + 1;
  }
  // Removed in one go after the loop, as `line` is a view into this text and `start` an offset in
  // it.
  out.erase(0, start);
  if (all && !out.empty()) {
    engine::session_echo(session, out);
    interp.output_echoed_at = session.history.size();
    out.clear();
  }
}

void lisp_show_output_at_request(engine::Session& session, LispInterpreter& interp) {
  // A view that shrinks while the text stays in place, so pending_output may be cleared only after
  // the loop.
  std::string_view out = interp.pending_output;
  while (!out.empty()) {
    const std::size_t lf = out.find('\n');
    std::string_view line = out.substr(0, lf);
    // Without a line feed the rest of the text is the last line, and taking all of it ends the
    // loop.
    out.remove_prefix(lf == std::string_view::npos ? out.size() : lf + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A prompt follows, so no blank line is kept before it.
    if (line.empty()) continue;
    engine::session_echo(session, line);
    interp.output_echoed_at = session.history.size();
  }
  interp.pending_output.clear();
}

LispInputOutcome lisp_answer_enter(const LispInputRequest& r) {
  // Comes before the test of bit 1, so an empty string is a valid answer whatever the bits say.
  if (r.kind == K::String) return lisp_string_value("");
  if (!(r.bits & 1)) return LispValue();
  switch (r.kind) {
    case K::Distance:
    case K::Angle:
    case K::Orient:
    case K::Real: return lisp_input_message("Requires numeric value.");
    case K::Int: return lisp_input_message("Requires an integer value.");
    case K::Keyword: return lisp_input_message("Invalid option keyword.");
    default: return lisp_input_message("Invalid point.");
  }
}

LispInputOutcome deliver_point_to_lisp_request(const LispInputRequest& r, engine::Session& session, LispPoint p) {
  switch (r.kind) {
    case K::Point:
    case K::Corner: return point_value(p);
    case K::Distance:
    case K::Angle:
    case K::Orient: {
      // A first point already given for this request goes before the base point that the routine
      // passed.
      std::optional<LispPoint> ref = r.first ? r.first : r.base;
      // With nothing to measure from, the point is no answer yet but the start of the measurement.
      if (!ref) return FirstPoint{p};
      double dx = p.x - ref->x, dy = p.y - ref->y, dz = p.z - ref->z;
      LispInputOutcome answer;
      if (r.kind == K::Distance) {
        // From (0,0,0) to (3,4,12) the distance is 13, or 5 with bit 64. Two equal points give 0,
        // which bit 2 refuses.
        answer = check_lisp_number(r.bits, std::sqrt(dx * dx + dy * dy + ((r.bits & 64) ? 0 : dz * dz)), false);
      } else {
        double a = std::atan2(dy, dx);
        // Angle is measured from the session's base angle, Orient is not. Due east with a base of
        // π/2 gives -π/2, which turn makes 3π/2.
        if (r.kind == K::Angle) a -= engine::current_angle_settings(session).angbase;
        answer = check_lisp_number(r.bits, turn(a), false);
      }
      // The answer is a number, so the second point is the base of later "@" input here.
      if (std::holds_alternative<LispValue>(answer)) session.last_point = {p.x, p.y, p.z};
      return answer;
    }
    case K::Real: return lisp_input_message("Requires numeric value.");
    case K::Int: return lisp_input_message("Requires an integer value.");
    case K::String: return lisp_input_message("Requires a string.");
    case K::Keyword: return lisp_input_message("Invalid option keyword.");
    case K::Entsel: {
      const engine::DocumentSlot* doc = session.current_document();
      if (!doc || !doc->drawing) return lisp_input_message("no active document");
      engine::SpaceView view = engine::current_view(*doc);
      // Scales the pick box from the canvas to drawing units: a box of 5 on a canvas 500 high that
      // shows 100 units gives a radius of 1. The lower bounds of 1 prevent a zero radius from the
      // setting and a division by zero.
      double radius = std::max(1.0, static_cast<double>(session.settings.pickbox)) * view.height /
                      std::max(1.0, session.canvas_height);
      std::optional<std::string> layout = engine::current_space(session);
      auto h = engine::hit_test_point(*doc->drawing, layout ? engine::SpaceRef(*layout) : engine::SpaceRef(), p.x,
                                      p.y, radius);
      if (!h) return lisp_input_message("Missed, try again.");
      // The point in the answer is the one given, not the nearest one on the object.
      return lisp_list_from_values({LispValue::ename(h->value), point_value(p)});
    }
  }
  return lisp_input_message("Invalid point.");
}

LispInputOutcome lisp_answer_text(engine::Session& session, const LispInputRequest& r, std::string_view text) {
  // Keywords are tried first, so that one that also reads as a number or a point is still taken as
  // a keyword.
  if (!r.keywords.empty()) {
    engine::Prompt p = build_lisp_input_prompt(r);
    std::optional<std::string> kw = engine::match_prompt_keyword(p, text);
    // The text is tried as typed before the underscore is dropped, so a keyword that itself starts
    // with "_" is found.
    if (!kw && text.starts_with("_")) kw = engine::match_prompt_keyword(p, text.substr(1));
    if (kw) return lisp_string_value(*kw);
  }
  // The parsers get the trimmed text. String answers and refuse use the original, where blanks may
  // matter.
  std::string_view t = base::trim_unicode(text);
  switch (r.kind) {
    case K::Point:
    case K::Corner:
    case K::Distance:
    case K::Angle:
    case K::Orient:
    case K::Entsel:
      if (r.kind != K::Distance && r.kind != K::Angle && r.kind != K::Orient) {
        if (auto p = engine::parse_point_text(t, session.last_point, engine::current_angle_settings(session)))
          if (std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z))
            return deliver_point_to_lisp_request(r, session, {p->x, p->y, p->z, true});
        return refuse(r, text, "Invalid point.");
      }
      // A point is tried before a number, so "3,4" measures to that point while "5" can still be
      // read as a distance or angle. Coordinates that are not finite are left to the readings
      // below.
      if (auto p = engine::parse_point_text(t, session.last_point, engine::current_angle_settings(session)))
        if (std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z))
          return deliver_point_to_lisp_request(r, session, {p->x, p->y, p->z, true});
      if (r.kind == K::Distance) {
        if (auto d = engine::parse_distance(t)) return check_lisp_number(r.bits, *d, false);
        return refuse(r, text, "Requires numeric distance or two points.");
      }
      if (auto a = engine::parse_angle_text(engine::current_angle_settings(session), t)) {
        double v = *a;
        // The same correction as for an angle given by points, so that both ways agree.
        if (r.kind == K::Angle) v -= engine::current_angle_settings(session).angbase;
        return check_lisp_number(r.bits, turn(v), false);
      }
      return refuse(r, text, "Requires valid numeric angle or second point.");
    case K::Real:
      if (auto v = base::parse_decimal_real(t); v && std::isfinite(*v)) return check_lisp_number(r.bits, *v, false);
      return refuse(r, text, "Requires numeric value.");
    case K::Int: {
      std::string_view body = t;
      bool neg = false;
      if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        neg = body[0] == '-';
        body.remove_prefix(1);
      }
      // Read as a 32-bit integer, so that -2147483648 is a number out of range, not a
      // failed reading.
      std::int64_t v = 0;
      // Checked by hand because from_chars would stop at the "x" of "1x" without an error and
      // would take the second sign of "+-5".
      bool digits = !body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos;
      auto [ptr, ec] = digits ? std::from_chars(body.data(), body.data() + body.size(), v)
                              : std::from_chars_result{body.data(), std::errc::invalid_argument};
      if (neg) v = -v;
      if (!digits || ec != std::errc() || v < INT32_MIN || v > INT32_MAX)
        return refuse(r, text, "Requires an integer value.");
      // 40000 is an integer but out of range, so it gets this message even with bit 128.
      // 3000000000 does not fit 32 bits and went to refuse above, which may return it as text.
      if (v < -32768 || v > 32767) return lisp_input_message("Value must be between -32768 and 32767.");
      return check_lisp_number(r.bits, v, true);
    }
    case K::String: {
      if (r.spaces) return lisp_string_value(std::string(text));
      // Without `spaces` the answer ends at the first blank. When there is none, npos makes substr
      // take the whole text.
      std::size_t sp = text.find(' ');
      return lisp_string_value(std::string(text.substr(0, sp)));
    }
    case K::Keyword:
      return refuse(r, text, "Invalid option keyword.");
  }
  return lisp_input_message("Invalid point.");
}

// Input of a type without a branch of its own is answered with "Invalid point.", whatever kind was
// asked for.
LispInputOutcome deliver_input_to_lisp_request(const LispInputRequest& req, engine::Session& session,
                                               const engine::CommandInput& input) {
  using CI = engine::CommandInput;
  return std::visit(
      [&](const auto& in) -> LispInputOutcome {
        using T = std::decay_t<decltype(in)>;
        if constexpr (std::is_same_v<T, CI::Enter>) {
          return lisp_answer_enter(req);
        } else if constexpr (std::is_same_v<T, CI::Point>) {
          // A typed point brings its z along; any other point lies in the plane.
          const double z = session.modifier_state ? session.modifier_state->z : 0.0;
          return deliver_point_to_lisp_request(req, session, {in.x, in.y, z, true});
        } else if constexpr (std::is_same_v<T, CI::Pick>) {
          return deliver_point_to_lisp_request(req, session, {in.pick.point.x, in.pick.point.y, 0, true});
        } else if constexpr (std::is_same_v<T, CI::Keyword>) {
          // Returned as it comes, without comparing it with the request's keywords.
          return lisp_string_value(in.text);
        } else if constexpr (std::is_same_v<T, CI::Text>) {
          return lisp_answer_text(session, req, in.text);
        } else if constexpr (std::is_same_v<T, CI::Handles>) {
          // Handles answer an entity request alone, and just the first of them counts. They bring
          // no position, so the session's last point stands in, with z as 0.
          if (req.kind != LispInputKind::Entsel || in.handles.empty()) return lisp_input_message("Invalid point.");
          double xyz[3] = {session.last_point.x, session.last_point.y, 0.0};
          return lisp_list_from_values({LispValue::ename(in.handles.front().value), lisp_list_of_reals(xyz)});
        } else if constexpr (std::is_same_v<T, CI::Cancel>) {
          return lisp_input_message("*Cancel*");
        } else {
          return lisp_input_message("Invalid point.");
        }
      },
      input.v);
}

// Serves two purposes: it describes the request to the user, and lisp_answer_text matches typed
// keywords against it.
engine::Prompt build_lisp_input_prompt(const LispInputRequest& r) {
  engine::Prompt p;
  // Once a first point is held, this text replaces the routine's own prompt.
  if (r.first)
    p.text = "Specify second point: ";
  else if (!r.prompt.empty())
    p.text = r.prompt;
  else if (r.kind == K::Entsel)
    p.text = "Select object: ";
  // The same choice as in deliver_point_to_lisp_request, so the prompt's base point is the one
  // that the answer is measured from.
  std::optional<LispPoint> band = r.first ? r.first : r.base;
  if (band) p.base_point = geom::Vec2{band->x, band->y};
  p.keywords = r.keywords;
  p.point = r.kind == K::Point || r.kind == K::Corner || r.kind == K::Distance || r.kind == K::Angle ||
            r.kind == K::Orient || r.kind == K::Entsel;
  p.number = r.kind == K::Distance || r.kind == K::Angle || r.kind == K::Orient || r.kind == K::Real || r.kind == K::Int;
  // Free text is also accepted when keywords exist, as they can be typed, and with bit 128, where
  // it may itself be the answer.
  p.text_input = r.kind == K::String || r.kind == K::Keyword || (r.bits & 128) || !r.keywords.empty();
  p.literal_text = r.kind == K::String && r.spaces;  // GETSTRING T: blanks are part of the answer
  p.accepts_pick = r.kind == K::Entsel;
  p.request = true;
  p.enter = true;
  return p;
}

// The outer nullopt says that the value is not a point and nothing was submitted. The inner result
// tells whether the submitted point was accepted.
std::optional<std::expected<void, engine::CommandError>> submit_lisp_point(engine::Session& session,
                                                                            const LispValue& value) {
  const std::optional<LispPoint> p = lisp_value_to_point(value);
  if (!p) return std::nullopt;
  return engine::submit_typed_point(session, p->x, p->y, p->z);
}

}  // namespace quodra::lisp
