// The modify commands' shared helpers and fixed failures.
#include "engine/modify/modify_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/session.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Shared by three refusals in close_arc: not exactly one distinct handle, no stored entity, or a
// kind that is not open.
constexpr std::string_view kCloseMessage = "Close works on a single arc or elliptical arc.";

CommandError fixed_error(std::string_view text) { return CommandError::message(std::string(text)); }

}  // namespace

CommandError lines_parallel_error() { return fixed_error(lines_parallel()); }
CommandError nothing_to_join_error() { return fixed_error("Nothing to join."); }
CommandError cannot_join_into_spline_error() { return fixed_error("Cannot join these objects into a spline."); }
CommandError requires_integer_0_to_99_error() { return fixed_error("Requires an integer between 0 and 99."); }
CommandError spline_no_fit_data_error() { return fixed_error("The spline has no fit data."); }
CommandError requires_fit_tolerance_error() { return fixed_error("Requires a non-negative fit tolerance."); }
CommandError requires_whole_number_error() { return fixed_error("Requires a whole number."); }
CommandError spline_no_control_points_error() { return fixed_error("The spline has no control points."); }
CommandError requires_positive_weight_error() { return fixed_error("Requires a positive weight."); }
CommandError requires_positive_number_error() { return fixed_error("Requires a positive number."); }
CommandError requires_angle_or_point_error() { return fixed_error("Requires an angle or point."); }
CommandError fillet_kinds_error() {
  return fixed_error(
      "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).");
}
CommandError lengthen_spline_error() { return fixed_error("Cannot lengthen that spline."); }
CommandError trim_spline_error() { return fixed_error("Cannot trim that spline."); }

std::expected<std::pair<geom::Vec2, geom::Vec2>, CommandError> chamfer_line_ends(const doc::Drawing& d,
                                                                                 doc::Handle handle) {
  // A missing entity, an empty pointer and a wrong kind all fall through to the one failure below.
  // The z of a line's ends is dropped.
  if (const doc::SharedEntity* e = stored_entity_in_spaces(d, handle); e && *e)
    if (const auto* line = (*e)->kind.get_if<doc::Line>())
      return std::pair{geom::Vec2{line->a.x, line->a.y}, geom::Vec2{line->b.x, line->b.y}};
  return std::unexpected(
      fixed_error("CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, "
                  "ellipses or splines."));
}

geom::Vec2 direction_toward_pick(geom::Vec2 c, geom::Vec2 p0, geom::Vec2 p1, geom::Vec2 q) {
  // The pick is projected on both arms and the larger dot product wins. For corner (0, 0), ends
  // (2, 0) and (0, 3) and pick (0, 1) the products are 0 and 3, so p1 is taken and the result is
  // (0, 1).
  const geom::Vec2 end = geom::dot(q - c, p0 - c) >= geom::dot(q - c, p1 - c) ? p0 : p1;
  const double len = geom::length(end - c);
  // Within 1e-9 of the corner there is no usable direction, and dividing by len could give NaN;
  // callers must expect the zero vector.
  return len > 1e-9 ? geom::Vec2{(end.x - c.x) / len, (end.y - c.y) / len} : geom::Vec2{0, 0};
}

doc::Arc fillet_arc_from_tangent_points(geom::Vec2 p1, geom::Vec2 p2, geom::Vec2 c, std::optional<geom::Vec2> t1,
                                        std::optional<geom::Vec2> t2, double r) {
  const double a1 = geom::normalize_angle(std::atan2(p1.y - c.y, p1.x - c.x));
  const double a2 = geom::normalize_angle(std::atan2(p2.y - c.y, p2.x - c.x));
  bool from_p1;
  if (t1) {
    // A positive cross product means t1 leaves p1 counter-clockwise about c, so the arc starts at
    // p1. With c (0, 0), p1 (1, 0) and t1 (0, 1) it is 1.
    from_p1 = geom::cross(p1 - c, *t1) > 0;
  } else if (t2) {
    // The sign is reversed against t1: a t2 that runs clockwise at p2 leads back over the arc
    // toward p1, which makes p1 the start.
    from_p1 = geom::cross(p2 - c, *t2) < 0;
  } else {
    // Without tangents p1 is the start only when the counter-clockwise way to p2 is at most half a
    // turn. From (0, 1) to (1, 0) that way is three quarters of a turn, so the ends swap and the
    // arc runs from 0 to π/2.
    const double s = geom::normalize_angle(a2 - a1);
    from_p1 = s > 1e-14 && s <= M_PI;
  }
  // Taking |r| lets callers pass a signed radius; the sign has no say in the direction, which
  // from_p1 alone decides.
  return doc::Arc{{c.x, c.y, 0}, std::abs(r), from_p1 ? a1 : a2, from_p1 ? a2 : a1};
}

geom::Vec2 point_on_reference_line(geom::Vec2 a, std::optional<geom::Vec2> d, geom::Vec2 q, geom::Vec2 e) {
  if (d) {
    // The denominator is the cross product of d and e, so the two must not be parallel; callers
    // have to rule that out first. For a (1, 5), d (1, -1), q (0, 0) and e (1, 0), f is 5 / 1 and
    // the point is (6, 0).
    const double f = ((q.x - a.x) * e.y - (q.y - a.y) * e.x) / (e.y * d->x - e.x * d->y);
    return {a.x + d->x * f, a.y + d->y * f};
  }
  // The dot product is not divided by the squared length of e, so the result is the foot only when
  // e is a unit vector.
  const double t = geom::dot(a - q, e);
  return {q.x + e.x * t, q.y + e.y * t};
}

std::vector<geom::Vec2> points_without_closing_duplicate(const std::vector<geom::Vec2>& points) {
  std::vector<geom::Vec2> out = points;
  // The size test keeps a two-point list whole even when its points coincide. At most one point is
  // removed, however many repeat at the end.
  if (out.size() > 2 && geom::length(out.back() - out.front()) <= 1e-9) out.pop_back();
  return out;
}

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
  // One leading plus sign is what a typed count may carry; a minus never is.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Checking the digits first refuses signs, blanks and fractions, as well as a lone "+", which is
  // empty by now. What can still fail in from_chars is a value past the 64-bit range.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::vector<doc::EntityKind> line_preview(geom::Vec2 a, geom::Vec2 b) { return {doc::Line{{b.x, b.y, 0}, {a.x, a.y, 0}}}; }

bool is_open_arc(const doc::EntityKind& kind) {
  // An Arc counts as open whatever its angles are; only ellipses have their sweep measured.
  if (kind.get_if<doc::Arc>()) return true;
  const auto* el = kind.get_if<doc::Ellipse>();
  if (!el) return false;
  const double sweep = el->end - el->start;
  const double s = geom::normalize_angle(sweep);
  // A sweep from 0 to 1.5π passes, while 2π - 1e-10 is within 1e-9 of a full turn and counts as
  // closed already. Infinite or NaN angles are refused.
  return std::isfinite(sweep) && s > 1e-14 && std::abs(geom::kTau - s) >= 1e-9;
}

std::expected<doc::Handle, CommandError> close_arc(Session& session, const std::vector<doc::Handle>& handles) {
  // Repeats are folded before counting, so the same arc listed twice is still a single object.
  std::vector<doc::Handle> distinct;
  for (doc::Handle h : handles)
    if (std::find(distinct.begin(), distinct.end(), h) == distinct.end()) distinct.push_back(h);
  if (distinct.size() != 1) return std::unexpected(fixed_error(kCloseMessage));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Handle h = distinct.front();
  const doc::SharedEntity* found = stored_entity_in_spaces(*doc->drawing, h);
  if (!found || !*found) return std::unexpected(fixed_error(kCloseMessage));
  if (!is_open_arc((*found)->kind)) return std::unexpected(fixed_error(kCloseMessage));
  doc::EntityKind closed = (*found)->kind;
  if (const auto* arc = closed.get_if<doc::Arc>()) {
    // The new value is built in full before the assignment replaces the geometry that arc points
    // into. The circle keeps the arc's z.
    closed = doc::Circle{arc->center, arc->radius};
  } else if (const auto* el = closed.get_if<doc::Ellipse>()) {
    // Unlike the circle, the closed ellipse is flattened: centre and major axis both go to z 0.
    closed = doc::Ellipse{{el->center.x, el->center.y, 0}, {el->major.x, el->major.y, 0}, el->ratio, 0, geom::kTau};
  }
  // The lock is tested after the kind, so a full circle on a locked layer gets the Close message,
  // not this one.
  if (entity_is_locked(session, h)) return std::unexpected(fixed_error("An object is on a locked layer."));
  // The edit goes through a second pointer that is stored back only on success, so a failed edit
  // returns before the document's drawing is replaced or the selection cleared.
  DrawingPtr working = doc->drawing;
  if (auto r = doc::set_entity_geometry(doc::drawing_make_mut(working), h, std::move(closed)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  doc->drawing = std::move(working);
  set_selection(session, {});
  return h;
}

}  // namespace quodra::engine
