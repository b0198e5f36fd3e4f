// Structured calls of the arc and circle constructions.
#include "engine/cmd/draw/arc_variant_calls.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/cmd/draw/last_segment.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "geom/arc.h"
#include "geom/arc_constructions.h"

namespace quodra::engine {

namespace {

using draw_detail::kDeg;

// A missing key, a value that is no number and a number that is not finite all give none, so the
// handlers below treat each of them as if the key had been left out.
std::optional<double> finite_number(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The shared last step of both arc handlers: the plane arc is stored at z 0 with its angles
// unchanged, in radians.
HandlerResult add_arc(Session& session, const geom::ArcGeom& a) {
  auto h = add_entity_to_current_space(session, doc::Arc{{a.center.x, a.center.y, 0.0}, a.radius, a.start_angle,
                                                         a.end_angle});
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

}  // namespace

// A number is scaled to radians without being wrapped, so 450 gives 2.5π, while a vector goes
// through atan2 and is normalized: [0, 2] gives π/2. The callers only take the cosine and sine, so
// the difference does not reach them.
std::optional<double> json_direction_arg(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("direction");
  if (it == args.end()) return std::nullopt;
  if (it->is_number()) {
    double v = it->get<double>() * kDeg;
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  }
  if (!it->is_array() && !it->is_object()) return std::nullopt;
  std::optional<geom::Vec2> v = json_point2(*it);
  // The comparison is negated so that a NaN length is refused along with one too short to have a
  // direction.
  if (!v || !(geom::length(*v) > 1e-12)) return std::nullopt;
  return geom::normalize_angle(std::atan2(v->y, v->x));
}

// When more keys are given than a form needs, the order of the tests decides: `center` selects the
// first group, where `end` beats `angle` and `angle` beats `length`; without it `angle` beats
// `direction` and `direction` beats `radius`. So {start, center, end, angle} ignores the angle.
HandlerResult arc_variant_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("arc", m)); };
  if (!args.is_object()) return fail("give start with center and/or end (see params)");
  auto start = arg_point(args, "start"), center = arg_point(args, "center"), end = arg_point(args, "end");
  std::optional<double> angle = finite_number(args, "angle");
  // Converted before the forms are told apart, because both groups pass this angle on in radians.
  if (angle) *angle *= kDeg;
  if (angle && !std::isfinite(*angle)) angle.reset();
  std::optional<double> length = finite_number(args, "length"), radius = finite_number(args, "radius");
  // Past this check a missing `center` implies that `end` is set, which is what lets the second
  // group dereference it untested.
  if (!start || (!center && !end)) return fail("give start with center and/or end (see params)");
  std::optional<geom::ArcGeom> arc;
  if (center) {
    if (end) arc = geom::arc_from_center_points(*start, *center, *end);
    else if (angle) arc = geom::arc_start_center_angle(*start, *center, *angle);
    else if (length) arc = geom::arc_start_center_length(*start, *center, *length);
    else return fail("start+center needs `end`, `angle` or `length`");
  } else {
    std::optional<double> direction = json_direction_arg(args);
    if (angle) arc = geom::arc_start_end_angle(*start, *end, *angle);
    else if (direction) arc = geom::arc_start_end_direction(*start, *end, {std::cos(*direction), std::sin(*direction)});
    else if (radius) arc = geom::arc_start_end_radius(*start, *end, *radius);
    else return fail("start+end needs `angle`, `direction` or `radius`");
  }
  // One test covers a construction that gave nothing, a radius near zero, and a NaN or infinite
  // radius.
  if (!arc || !(arc->radius > 1e-12) || !std::isfinite(arc->radius)) return fail("these values do not define an arc");
  return add_arc(session, *arc);
}

// `start` and `direction` count only as a pair; if either is missing, both values come from the
// last segment, so a new start is never joined to an old tangent.
HandlerResult arc_continue_api(Session& session, const Json& args) {
  auto end = require_point_arg(args, "end", "arc.continue");
  if (!end) return std::unexpected(end.error());
  geom::Vec2 start, tangent;
  std::optional<geom::Vec2> given = arg_point(args, "start");
  std::optional<double> direction = json_direction_arg(args);
  if (given && direction) {
    start = *given;
    tangent = {std::cos(*direction), std::sin(*direction)};
  } else if (auto last = last_segment_end_and_direction(session)) {
    start = last->point;
    tangent = last->direction;
  } else {
    return std::unexpected(invalid_params("arc.continue", "no line or arc to continue from"));
  }
  auto arc = geom::arc_start_end_direction(start, *end, tangent);
  if (!arc) return std::unexpected(invalid_params("arc.continue", "end point is on the tangent line"));
  HandlerResult r = add_arc(session, *arc);
  // Moved only once the arc is in the drawing, so a failed call leaves the last point as it was.
  if (r) session.last_point = {end->x, end->y, 0.0};
  return r;
}

HandlerResult circle_variant_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("circle", m)); };
  constexpr const char* kForms = "give {center, diameter}, {p1, p2} or {p1, p2, p3}";
  if (!args.is_object()) return fail(kForms);
  geom::Vec2 center;
  double r = 0;
  auto c = arg_point(args, "center");
  auto d = args.find("diameter");
  if (c && d != args.end() && d->is_number()) {
    center = *c;
    // The sign is dropped: a diameter of -10 gives radius 5, and 0 is refused by the radius check
    // below.
    r = std::abs(d->get<double>()) / 2;
  } else {
    auto p1 = arg_point(args, "p1"), p2 = arg_point(args, "p2");
    if (!p1 || !p2) return fail(kForms);
    if (auto p3 = arg_point(args, "p3")) {
      auto g = geom::circle_from_three_points(*p1, *p2, *p3);
      if (!g) return fail("points are collinear");
      center = g->center;
      r = std::abs(g->radius);
    } else {
      // The two points are the ends of a diameter: (0,0) and (6,8) are 10 apart, giving centre
      // (3,4) and radius 5.
      center = geom::point_midpoint(*p1, *p2);
      r = geom::length(*p1 - *p2) / 2;
    }
  }
  if (!(r > 1e-12) || !std::isfinite(r)) return fail("radius must be positive");
  auto h = add_entity_to_current_space(session, doc::Circle{{center.x, center.y, 0.0}, r});
  if (!h) return std::unexpected(h.error());
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // The stored radius is the final one for all three forms, written after the circle has been
  // added.
  doc::set_drawing_header_var(slot->drawing, "CIRCLERAD", r);
  return created_handle_json(*h);
}

}  // namespace quodra::engine
