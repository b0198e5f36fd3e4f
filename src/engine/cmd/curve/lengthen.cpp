// The lengthen rules of each curve kind and the structured call.
#include "engine/cmd/curve/lengthen.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/cmd/curve/curve_internal.h"
#include "engine/curves/curve_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/modify/modify_helpers.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"
#include "geom/spline_join.h"
#include "geom/spline_length.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using Result = std::expected<doc::EntityKind, CommandError>;
using M = LengthenMode;

// Changes the length of a curve by moving one end while the other stays. The structured call and
// the interactive command both turn their input into a `LengthenMode` and pass it to
// `lengthen_geometry`, which picks the rule for the curve kind and returns new geometry or an
// error without touching the drawing. The callers then store the result, and the command also
// keeps the earlier geometry for its undo. Angles inside a mode are radians, so the structured
// call multiplies its degrees by this constant.
constexpr double kDegree = 0.017453292519943295;

CommandError zero_length() { return command_failed("Lengthening would make the object zero length or negative."); }
CommandError angles_for_arcs() { return command_failed("Angle options apply to arcs."); }

// The start changes only when the pick is strictly nearer to it.
bool start_changes(std::optional<Vec2> pick, Vec2 start, Vec2 end) {
  // Without a pick, or with one equally far from both ends, the end moves. On a line from 0 to 10,
  // a pick at 4 moves the start and a pick at 5 moves the end.
  return pick && geom::length(*pick - start) < geom::length(*pick - end);
}

// The rules for lines, polylines, ellipses and splines use this to refuse angle modes before they
// reach `new_length`, which has no branch for them. `lengthen_arc` handles both modes itself.
bool angle_mode(const LengthenMode& m) {
  return std::holds_alternative<M::DeltaAngle>(m.v) || std::holds_alternative<M::TotalAngle>(m.v);
}

// The new length of a straight end from its current length (and, for Percent and
// Total, the whole curve's length); To is the caller's.
double new_length(const LengthenMode& m, double current, double whole) {
  if (const auto* d = std::get_if<M::Delta>(&m.v)) return current + d->length;
  // The change is worked out on the whole curve and applied to the end piece. With a whole of 10
  // and an end segment of 4, 150 percent adds 5 and gives 9.
  if (const auto* p = std::get_if<M::Percent>(&m.v)) return current + (whole * p->percent / 100 - whole);
  // With a whole of 10 and an end segment of 4, a total of 8 leaves 2. A total of 5 gives -1,
  // which the caller refuses.
  if (const auto* t = std::get_if<M::Total>(&m.v)) return current + (t->length - whole);
  // NaN fails the callers' range checks, so a mode without a branch here ends as an error and not
  // as a wrong length.
  return std::nan("");
}

// NaN fails the first comparison and infinity the second, so both are refused together with zero
// and negative lengths.
bool usable_length(double n) { return n > 1e-12 && n < std::numeric_limits<double>::infinity(); }

// The line arrives by value, so the moved end is written into a copy and the caller's geometry
// stays as it was.
Result lengthen_line(doc::Line l, std::optional<Vec2> pick, const LengthenMode& m) {
  const bool at_start = start_changes(pick, l.a.xy(), l.b.xy());
  // A reference into the copy, so the writes to `moving` below change whichever end was chosen.
  geom::Vec3& moving = at_start ? l.a : l.b;
  const Vec2 f = (at_start ? l.b : l.a).xy();
  const Vec2 v = moving.xy() - f;
  const double len = geom::length(v);
  // Must come before the division by `len`. The negated comparison also catches NaN.
  if (!(len > 1e-9)) return std::unexpected(command_failed("Zero-length line."));
  if (angle_mode(m)) return std::unexpected(angles_for_arcs());
  const Vec2 u = v / len;
  const auto* to = std::get_if<M::To>(&m.v);
  // A To point is projected onto the line, so its sideways offset is dropped. For a line from
  // (0,0) to (10,0) with the end moving, (7,3) gives 7 and (-2,0) gives -2, which is refused.
  const double n = to ? geom::dot(to->point - f, u) : new_length(m, len, len);
  if (!usable_length(n)) return std::unexpected(zero_length());
  // Lengths are measured in plan and z is left alone, so a sloped line keeps the height of its
  // moved end.
  moving.x = f.x + u.x * n;
  moving.y = f.y + u.y * n;
  return l;
}

// Turns every mode into a new sweep `n`, counted from start to end, and then rebuilds the arc from
// the end that stays.
Result lengthen_arc(const doc::Arc& a, std::optional<Vec2> pick, const LengthenMode& m) {
  const double s = geom::normalize_angle(a.start), e = geom::normalize_angle(a.end), r = std::abs(a.radius);
  const Vec2 c = a.center.xy();
  const bool at_start = start_changes(pick, c + Vec2{std::cos(s), std::sin(s)} * r, c + Vec2{std::cos(e), std::sin(e)} * r);
  // Normalizing the difference handles arcs that cross angle zero: from 350 to 20 degrees the
  // sweep is 30.
  double sweep = geom::normalize_angle(e - s);
  // Equal start and end angles are read as a full turn, not as an empty arc, so such an arc can
  // still be shortened.
  if (!(sweep > 1e-14)) sweep = geom::kTau;
  // Keeps the divisions below from dividing by zero. With a zero radius, a length of 1 gives a
  // sweep far outside the range accepted further down.
  const double rr = std::max(r, 1e-300);
  double n = 0;
  // Arc length divided by radius is an angle: at radius 2, a sweep of 1.5 and a delta of 1 give 2
  // radians.
  if (const auto* d = std::get_if<M::Delta>(&m.v)) n = sweep + d->length / rr;
  else if (const auto* da = std::get_if<M::DeltaAngle>(&m.v)) n = sweep + da->radians;
  else if (const auto* p = std::get_if<M::Percent>(&m.v)) n = sweep * p->percent / 100;
  else if (const auto* t = std::get_if<M::Total>(&m.v)) n = t->length / rr;
  else if (const auto* ta = std::get_if<M::TotalAngle>(&m.v)) n = ta->radians;
  else {
    // Only the direction from the center to the point counts, so the point need not lie on the arc
    // and the radius does not change.
    const Vec2 p = std::get<M::To>(m.v).point;
    const double q = geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x));
    // Measures from the point to the end that stays. On an arc from 0 to 180 degrees, a point at
    // 60 degrees leaves 120 when the start moves and 60 when the end moves.
    n = at_start ? geom::normalize_angle(e - q) : geom::normalize_angle(q - s);
  }
  // A full turn is refused too, because its start and end would meet and the result could no
  // longer be told from an empty arc.
  if (!(n > 1e-12 && n < geom::kTau - 1e-9)) return std::unexpected(command_failed("The new arc would be zero length or a full circle."));
  // The end that stays keeps its normalized angle and the other is placed `n` away from it. A
  // start of 350 degrees with a sweep of 30 ends at 20.
  return doc::Arc{a.center, r, at_start ? geom::normalize_angle(e - n) : s, at_start ? e : geom::normalize_angle(s + n)};
}

// Lets the polyline rule treat the last vertex as the moving one whichever end was picked.
std::vector<geom::PolyVertex> reversed_open(const std::vector<geom::PolyVertex>& v) {
  const std::size_t n = v.size();
  std::vector<geom::PolyVertex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    out[k].p = v[n - 1 - k].p;
    // An open polyline has no segment after its last vertex, so that vertex takes position alone.
    // The test also keeps the index `n - 2 - k` from wrapping below zero.
    if (k + 1 < n) {
      // Bulge and widths belong to the segment that leaves a vertex, so they shift by one against
      // the positions. With three vertices, the first new segment takes its data from old vertex 1
      // and the second from old vertex 0.
      const geom::PolyVertex& from = v[n - 2 - k];
      // Walking a segment the other way turns its curve to the other side, hence the changed sign.
      // The two widths swap for the same reason.
      out[k].bulge = -from.bulge;
      out[k].start_width = from.end_width;
      out[k].end_width = from.start_width;
    }
  }
  return out;
}

// Needs an open polyline with at least two vertices, which `lengthen_geometry` checks first. The
// calls to `front` and `back` and the index `n - 2` rely on it.
Result lengthen_polyline(doc::LwPolyline pl, std::optional<Vec2> pick, const LengthenMode& m) {
  const bool at_start = start_changes(pick, pl.vertices.front().p, pl.vertices.back().p);
  std::vector<geom::PolyVertex> v = at_start ? reversed_open(pl.vertices) : pl.vertices;
  const std::size_t n = v.size();
  // The bulge of the last segment is stored on the vertex before the end. Arc segments elsewhere
  // in the polyline are allowed.
  if (std::abs(v[n - 2].bulge) > 1e-12)
    return std::unexpected(command_failed("The end segment is an arc; explode the polyline or use an open line end."));
  const Vec2 from = v[n - 2].p;
  const double seg = geom::length(v[n - 1].p - from);
  if (!(seg > 1e-9)) return std::unexpected(command_failed("Zero-length end segment."));
  if (angle_mode(m)) return std::unexpected(angles_for_arcs());
  const Vec2 u = (v[n - 1].p - from) / seg;
  const double whole = geom::polyline_length({pl.vertices, false});
  const auto* to = std::get_if<M::To>(&m.v);
  // Only the end segment changes. A shortening that would use it up is refused and does not eat
  // into the segment before it.
  const double len = to ? geom::dot(to->point - from, u) : new_length(m, seg, whole);
  if (!(len > 1e-12 && std::isfinite(len))) return std::unexpected(zero_length());
  v[n - 1].p = from + u * len;
  // The second reversal restores the original vertex order, so the polyline still runs in the
  // direction it had.
  pl.vertices = at_start ? reversed_open(v) : std::move(v);
  return pl;
}

geom::EllipseGeom ellipse_geom(const doc::Ellipse& e) { return {e.center.xy(), e.major.xy(), e.ratio, e.start, e.end}; }

// A To point is handled through ellipse parameters and the other modes through arc length, since
// equal parameter steps do not cover equal lengths along an ellipse.
Result lengthen_ellipse(const doc::Ellipse& el, std::optional<Vec2> pick, const LengthenMode& m) {
  const geom::EllipseGeom e = ellipse_geom(el);
  const double span = geom::normalize_angle(el.end - el.start);
  // Equal start and end parameters count as closed here, unlike in `lengthen_arc`, where they give
  // a full turn that can be cut.
  if (!(span > 1e-14) || std::abs(geom::kTau - span) < 1e-9) return std::unexpected(command_failed("Cannot lengthen a closed ellipse."));
  if (angle_mode(m)) return std::unexpected(angles_for_arcs());
  const bool at_start = start_changes(pick, geom::ellipse_point(e, el.start), geom::ellipse_point(e, el.end));
  double start = el.start, end = el.end;
  if (const auto* to = std::get_if<M::To>(&m.v)) {
    const double q = geom::ellipse_parameter_at(e, to->point);
    // The parameter span that remains, measured from the end that stays in the direction of the
    // arc. A point at that fixed end gives zero and is refused.
    const double n = at_start ? geom::normalize_angle(el.end - q) : geom::normalize_angle(q - el.start);
    if (!(n > 1e-9 && n < geom::kTau - 1e-9)) return std::unexpected(zero_length());
    (at_start ? start : end) = at_start ? el.end - n : el.start + n;
  } else {
    const double current = geom::ellipse_arc_length(e, el.start, span);
    const double whole = geom::ellipse_arc_length(e, 0, geom::kTau);
    // The arc is a single piece, so its current length is also the whole length that Percent and
    // Total work from.
    const double n = new_length(m, current, current);
    if (!usable_length(n)) return std::unexpected(zero_length());
    // The margin grows with the circumference but never falls below 1e-9. At a circumference of
    // 1000, lengths from about 1000 - 1e-6 upward are refused.
    if (n >= whole - std::max(whole, 1.0) * 1e-9)
      return std::unexpected(command_failed("The new elliptical arc would be a full ellipse or longer."));
    // Walked from the end that stays: backwards from the end, forwards from the start.
    const std::optional<double> t = geom::ellipse_parameter_at_length(e, at_start ? el.end : el.start, at_start ? -n : n);
    if (!t) return std::unexpected(zero_length());
    (at_start ? start : end) = *t;
  }
  return doc::Ellipse{{el.center.x, el.center.y, 0}, {el.major.x, el.major.y, 0}, el.ratio,
                      geom::normalize_angle(start), geom::normalize_angle(end)};
}

// The new length `n` decides the method: a longer curve is extended at the chosen end, a shorter
// one is cut there.
Result lengthen_spline(const geom::Spline& s, std::optional<Vec2> pick, const LengthenMode& m) {
  if (s.closed) return std::unexpected(command_failed("Cannot lengthen a closed spline."));
  // Comes before the domain and point evaluations, which are made on a spline that has passed this
  // check.
  if (!geom::spline_is_valid(s)) return std::unexpected(command_failed("Invalid spline."));
  if (angle_mode(m)) return std::unexpected(angles_for_arcs());
  const auto [lo, hi] = geom::spline_domain(s);
  const Vec2 ps = geom::spline_point_at(s, lo), pe = geom::spline_point_at(s, hi);
  const bool at_start = start_changes(pick, ps, pe);
  const double current = geom::spline_length(s, lo, hi);
  double n = 0;
  if (const auto* to = std::get_if<M::To>(&m.v)) {
    const double f = geom::spline_closest_parameter(s, to->point);
    // Beyond the end along its tangent only when the nearest curve point is that end
    // itself: a point ahead of the end's tangent but nearer the curve's middle shortens.
    const double e = at_start ? lo : hi;
    const Vec2 end = at_start ? ps : pe;
    // The tangent at the start points into the curve, so it is negated to point outward like the
    // one at the end.
    const Vec2 out = at_start ? -geom::spline_tangent_at(s, lo) : geom::spline_tangent_at(s, hi);
    const double beyond = geom::dot(to->point - end, out);
    // The parameter tolerance scales with the width of the domain, because knot ranges differ from
    // spline to spline.
    if (std::abs(f - e) <= (hi - lo) * 1e-9 && beyond > 1e-9)
      n = current + beyond;
    else
      n = at_start ? geom::spline_length(s, f, hi) : geom::spline_length(s, lo, f);
  } else {
    n = new_length(m, current, current);
  }
  if (!(n > 1e-9) || !std::isfinite(n)) return std::unexpected(zero_length());
  // A change too small to matter returns the spline untouched and avoids a cut or an extension of
  // almost no length.
  if (std::abs(n - current) <= 1e-12) return s;
  std::optional<geom::Spline> out;
  if (n > current) {
    out = geom::spline_extend(s, !at_start, n - current);
  } else if (at_start) {
    // Distances run from the start of the curve, so shortening there removes the first `current -
    // n`. From 10 to 7, the cut lies at distance 3 and the rest is kept.
    out = geom::spline_sub_curve(s, geom::spline_parameter_at_distance(s, lo, current - n), hi);
  } else {
    // Here the first `n` is kept, so going from 10 to 7 cuts at distance 7.
    out = geom::spline_sub_curve(s, lo, geom::spline_parameter_at_distance(s, lo, n));
  }
  if (!out) return std::unexpected(lengthen_spline_error());
  return doc::EntityKind{std::move(*out)};
}

// JSON has no way to write NaN or infinity, so such a measure is reported as null.
Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

}  // namespace

// Works on const input and returns new geometry, which lets `preview` run the same rules as the
// real edit.
Result lengthen_geometry(const doc::EntityKind& g, std::optional<Vec2> pick, const LengthenMode& m) {
  if (const auto* l = g.get_if<doc::Line>()) return lengthen_line(*l, pick, m);
  if (const auto* a = g.get_if<doc::Arc>()) return lengthen_arc(*a, pick, m);
  // A closed polyline, or one with fewer than two vertices, fails this test, matches no later kind
  // and ends at the refusal below.
  if (const auto* pl = g.get_if<doc::LwPolyline>(); pl && !pl->closed && pl->vertices.size() >= 2)
    return lengthen_polyline(*pl, pick, m);
  if (const auto* e = g.get_if<doc::Ellipse>()) return lengthen_ellipse(*e, pick, m);
  if (const auto* s = g.get_if<doc::Spline>()) return lengthen_spline(*s, pick, m);
  return std::unexpected(command_failed("Select a line, arc, open polyline, elliptical arc or open spline."));
}

// Without a usable mode the call only measures. With one it computes the new geometry, measures it
// and then stores it.
HandlerResult lengthen_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str("lengthen", "`handle` is required"));
  // Only the first handle is used, even when the arguments yield several.
  auto entity = require_current_entity(session, handles->front());
  if (!entity) return std::unexpected(entity.error());
  std::optional<LengthenMode> mode;
  if (args.is_object()) {
    // A value that is not a number, or not finite, counts as absent, so the next key gets its
    // turn.
    auto number = [&](const char* key) -> std::optional<double> {
      if (!args.contains(key) || !args.at(key).is_number()) return std::nullopt;
      const double v = args.at(key).get<double>();
      return std::isfinite(v) ? std::optional(v) : std::nullopt;
    };
    // The order of the tests is the priority: with both `delta` and `total` given, `delta` wins.
    if (auto d = number("delta")) mode = M{M::Delta{*d}};
    else if (auto da = number("deltaAngle")) mode = M{M::DeltaAngle{*da * kDegree}};
    else if (auto p = number("percent")) mode = M{M::Percent{*p}};
    else if (auto t = number("total")) mode = M{M::Total{*t}};
    else if (auto ta = number("totalAngle")) mode = M{M::TotalAngle{*ta * kDegree}};
    else if (args.contains("to"))
      if (std::optional<Vec2> p = json_point2(args.at("to"))) mode = M{M::To{*p}};
  }
  // Measuring comes before the lock check, so an object on a locked layer can still be measured.
  if (!mode) {
    const CurveMeasure measure = measure_curve(entity->kind);
    if (const auto* len = std::get_if<CurveMeasure::Length>(&measure.v))
      return Json{{"length", finite_or_null(len->length)}, {"angle", nullptr}};
    if (const auto* arc = std::get_if<CurveMeasure::Arc>(&measure.v))
      return Json{{"length", finite_or_null(arc->length)}, {"angle", finite_or_null(arc->angle * 57.29577951308232)}};
    return std::unexpected(command_failed("Cannot measure that object."));
  }
  if (object_locked(session, entity->handle)) return std::unexpected(command_failed("The object is on a locked layer."));
  std::optional<Vec2> pick;
  // A `pick` that does not read as a point leaves this empty, and then the end moves.
  if (args.contains("pick")) pick = json_point2(args.at("pick"));
  auto changed = lengthen_geometry(entity->kind, pick, *mode);
  if (!changed) return std::unexpected(changed.error());
  // The measure must be taken here, because `changed` is moved into the drawing below.
  const CurveMeasure measure = measure_curve(*changed);
  double length = 0;
  if (const auto* len = std::get_if<CurveMeasure::Length>(&measure.v)) length = len->length;
  else if (const auto* arc = std::get_if<CurveMeasure::Arc>(&measure.v)) length = arc->length;
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The edit goes through a second pointer that replaces the slot's only after success, so a
  // refused edit leaves the slot pointing at the same drawing.
  DrawingPtr working = slot->drawing;
  if (auto r = doc::set_entity_geometry(doc::drawing_make_mut(working), entity->handle, std::move(*changed)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  slot->drawing = std::move(working);
  return Json{{"handle", doc::handle_hex(entity->handle)}, {"length", finite_or_null(length)}};
}

}  // namespace quodra::engine

#include <fmt/format.h>

#include "engine/pick/picking.h"
#include "engine/session/session_picks.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// The interactive command, run as a small state machine. `stage_` selects both the prompt and the
// way `input` reads the answer. The value stages fill `mode_` and lead to Select, where each pick
// applies it, while the dynamic route asks for a new end point after each pick.
class LengthenCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LENGTHEN"; }

  StepResult start(Session& session) override { return start_clearing_selection(session); }

  Prompt prompt(Session&) override {
    // The value stages share this prompt shape and differ in text, keywords and default. Keywords
    // are added only where the stage has some.
    auto value = [](std::string_view text, std::vector<std::string> keywords, std::string_view fallback) {
      Prompt p = new_prompt(text, false, true, true, false, true);
      if (!keywords.empty()) p = prompt_with_keywords(std::move(p), keywords);
      return prompt_with_default(std::move(p), fallback);
    };
    switch (stage_) {
      case Stage::Measure:
        return prompt_with_default(prompt_with_keywords(new_prompt("Select an object to measure", true, false, false,
                                                                   false, true),
                                                        {"DElta", "Percent", "Total", "DYnamic"}),
                                   "DYnamic");
      case Stage::DeltaLength: return value("Enter delta length", {"Angle"}, "0.0000");
      case Stage::DeltaAngle: return value("Enter delta angle", {}, "0");
      case Stage::Percentage: return value("Enter percentage length", {}, "100.0000");
      case Stage::TotalLength: return value("Specify total length", {"Angle"}, "1.0000");
      case Stage::TotalAngle: return value("Specify total angle", {}, "57");
      case Stage::Select:
        return prompt_with_keywords(new_prompt("Select an object to change", true, false, false, false, true), {"Undo"});
      case Stage::NewEnd: return new_prompt("Specify new end point", true, false, false, false, true);
    }
    return new_prompt("", false, false, false, false, true);
  }

  // At most one of the pointers below is set, since the input holds one alternative at a time. An
  // error return leaves `stage_` unchanged, so the same question stands.
  StepResult input(Session& session, const CommandInput& in) override {
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    switch (stage_) {
      case Stage::Measure:
        // Measuring keeps the stage, so several objects can be measured before a mode is chosen.
        if (point) return measure(session, {point->x, point->y});
        if (keyword) {
          if (keyword->text == "DElta") stage_ = Stage::DeltaLength;
          else if (keyword->text == "Percent") stage_ = Stage::Percentage;
          else if (keyword->text == "Total") stage_ = Stage::TotalLength;
          else go_dynamic();
          return Step::Continue;
        }
        if (enter) {
          go_dynamic();
          return Step::Continue;
        }
        return std::unexpected(invalid_input());
      case Stage::DeltaLength:
        // The prompt offers a single keyword here, Angle, so its text is not compared.
        if (keyword) {
          stage_ = Stage::DeltaAngle;
          return Step::Continue;
        }
        // A negative delta is accepted and shortens the object. Percentage and total length must
        // be above zero.
        return value(text, false, distance_required(), [](double d) { return M{M::Delta{d}}; });
      case Stage::Percentage:
        return value(text, true, "Requires a positive percentage.", [](double p) { return M{M::Percent{p}}; });
      case Stage::TotalLength:
        if (keyword) {
          stage_ = Stage::TotalAngle;
          return Step::Continue;
        }
        return value(text, true, "Requires a positive length.", [](double t) { return M{M::Total{t}}; });
      case Stage::DeltaAngle:
      case Stage::TotalAngle: return angle(session, text);
      case Stage::Select:
        if (point) return select(session, {point->x, point->y});
        if (keyword && keyword->text == "Undo") return undo(session);
        if (enter) return Step::Done;
        return std::unexpected(invalid_input());
      case Stage::NewEnd:
        if (point) {
          // The object is looked up again by handle, because only the handle was kept from the
          // earlier pick.
          auto e = require_current_entity(session, picked_);
          if (!e) return std::unexpected(e.error());
          // The end is chosen by the first pick, the one that selected the object. The new point
          // only says where that end goes.
          if (auto r = apply(session, *e, first_pick_, M{M::To{{point->x, point->y}}}); !r) return std::unexpected(r.error());
          // Reached only after a successful change. Since `dynamic_` stays set, the next object is
          // asked for its new end as well.
          stage_ = Stage::Select;
          return Step::Continue;
        }
        if (enter) return Step::Done;
        return std::unexpected(invalid_input());
    }
    return Step::Continue;
  }

  // Shows the result for cursor position `c` and changes nothing. A lost object or a refused
  // length gives an empty preview, not an error.
  std::vector<doc::EntityKind> preview(Session& session, Vec2 c) override {
    if (stage_ != Stage::NewEnd) return {};
    auto e = require_current_entity(session, picked_);
    if (!e) return {};
    auto g = lengthen_geometry(e->kind, first_pick_, M{M::To{c}});
    if (!g) return {};
    return {std::move(*g)};
  }

 private:
  enum class Stage : std::uint8_t { Measure, DeltaLength, DeltaAngle, Percentage, TotalLength, TotalAngle, Select, NewEnd };
  // One applied edit, with the geometry the object had before it.
  struct Change {
    doc::Handle handle;
    doc::EntityKind before;
  };

  static CommandError invalid_input() { return CommandError::message("Invalid input."); }

  void go_dynamic() {
    dynamic_ = true;
    stage_ = Stage::Select;
  }

  std::expected<doc::Entity, CommandError> picked_entity(Session& session, Vec2 p) {
    std::optional<doc::Handle> h = pick_object_at_point(session, p.x, p.y);
    if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
    return require_current_entity(session, *h);
  }

  // An object that cannot be measured gets an echoed message and the command goes on.
  StepResult measure(Session& session, Vec2 p) {
    auto e = picked_entity(session, p);
    if (!e) return std::unexpected(e.error());
    const CurveMeasure m = measure_curve(e->kind);
    if (const auto* l = std::get_if<CurveMeasure::Length>(&m.v))
      session_echo_string(session, fmt::format("Current length: {:.4f}", l->length));
    else if (const auto* a = std::get_if<CurveMeasure::Arc>(&m.v))
      session_echo_string(session, fmt::format("Current length: {:.4f}, included angle: {:.0f}", a->length,
                                               a->angle * 57.29577951308232));
    else
      echo_refused_input(session, "Cannot measure that object.");
    return Step::Continue;
  }

  // Reads a typed number for the length and percentage stages, and `make` wraps it in the right
  // mode. Input without text is treated like text that cannot be parsed. On failure neither
  // `mode_` nor `stage_` changes.
  template <class F>
  StepResult value(const CommandInput::Text* text, bool positive, std::string_view message, F make) {
    std::optional<double> v = text ? parse_distance(text->text) : std::nullopt;
    if (!v || !std::isfinite(*v) || (positive && !(*v > 0))) return std::unexpected(CommandError::message(std::string(message)));
    mode_ = make(*v);
    stage_ = Stage::Select;
    return Step::Continue;
  }

  StepResult angle(Session& session, const CommandInput::Text* text) {
    const AngleSettings settings = current_angle_settings(session);
    std::optional<AngleReading> a = text ? parse_angle(text->text, settings.aunits) : std::nullopt;
    if (!a || !std::isfinite(a->radians)) return std::unexpected(CommandError::message(std::string(angle_required())));
    const double r = settings.clockwise ? -a->radians : a->radians;
    // Both angle stages share this function and are told apart by `stage_`, so the mode must be
    // built before the stage moves on to Select.
    mode_ = stage_ == Stage::DeltaAngle ? M{M::DeltaAngle{r}} : M{M::TotalAngle{r}};
    stage_ = Stage::Select;
    return Step::Continue;
  }

  std::expected<void, CommandError> apply(Session& session, const doc::Entity& e, Vec2 pick, const LengthenMode& m) {
    auto g = lengthen_geometry(e.kind, pick, m);
    if (!g) return std::unexpected(g.error());
    if (auto r = active_doc_set_entity_geometry(session, e.handle, std::move(*g)); !r) return std::unexpected(r.error());
    // Recorded only after the drawing has accepted the change, so a refused edit leaves nothing to
    // undo. `e` still holds the geometry from before.
    changes_.push_back({e.handle, e.kind});
    return {};
  }

  StepResult select(Session& session, Vec2 p) {
    auto e = picked_entity(session, p);
    if (!e) return std::unexpected(e.error());
    // In dynamic mode the pick changes nothing yet. It stores the handle and the point, which
    // `input` and `preview` use in the NewEnd stage.
    if (dynamic_) {
      picked_ = e->handle;
      first_pick_ = p;
      stage_ = Stage::NewEnd;
      return Step::Continue;
    }
    // Every way here sets a mode or turns dynamic on; a missing one is refused, not guessed.
    if (!mode_) return std::unexpected(CommandError::message("No lengthen mode."));
    if (object_locked(session, e->handle)) return std::unexpected(CommandError::message("The object is on a locked layer."));
    if (auto r = apply(session, *e, p, *mode_); !r) return std::unexpected(r.error());
    // The stage stays at Select, so the same mode applies to each further pick until Enter ends
    // the command.
    return Step::Continue;
  }

  // Takes back the latest edit first. After 10, 12 and 14 on one object, two undos give 12 and
  // then 10. With nothing recorded it does nothing.
  StepResult undo(Session& session) {
    if (changes_.empty()) return Step::Continue;
    Change last = std::move(changes_.back());
    // The record is dropped before the write, so a failed restore is not tried again by the next
    // undo.
    changes_.pop_back();
    if (auto r = active_doc_set_entity_geometry(session, last.handle, std::move(last.before)); !r)
      return std::unexpected(r.error());
    return Step::Continue;
  }

  // Empty until a value stage has been answered, and left empty on the dynamic route.
  std::optional<LengthenMode> mode_;
  Stage stage_ = Stage::Measure;
  // This and `first_pick_` have meaning only in the NewEnd stage, after `select` has set them.
  doc::Handle picked_;
  Vec2 first_pick_;
  std::vector<Change> changes_;
  bool dynamic_ = false;
};

}  // namespace

// A new object for each run, so the stage, the mode and the undo list start fresh.
std::expected<CommandPtr, CommandError> lengthen_command_factory(Session&) { return std::make_unique<LengthenCommand>(); }

}  // namespace quodra::engine
