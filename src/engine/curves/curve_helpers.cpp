// Shared curve helpers.
#include "engine/curves/curve_helpers.h"

#include <algorithm>
#include <cmath>

#include "engine/pick/curves.h"
#include "engine/selection/object_lookup.h"
#include "geom/arc.h"
#include "geom/ellipse.h"
#include "geom/spline_eval.h"
#include "geom/spline_length.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

// A single point closes onto nothing.
std::vector<geom::Segment> points_to_line_segments(const std::vector<geom::Vec2>& pts, bool closed) {
  return closed && pts.size() > 1 ? ring_segments(pts, 0, pts.size()) : segments_between_points(pts);
}

double path_length(const CurvePath& path) {
  double t = 0;
  for (const geom::Segment& s : path.segments) t += geom::segment_length(s);
  return t;
}

// Tries each supported kind in turn and falls through to no chain. Only x and y are kept, so a 3D
// polyline from (0, 0, 0) to (3, 4, 12) gives a chain of length 5.
std::optional<CurvePath> curve_path_of_entity(const doc::EntityKind& k) {
  if (const auto* l = k.get_if<doc::Line>()) return CurvePath{{geom::LineGeom{{l->a.x, l->a.y}, {l->b.x, l->b.y}}}, false};
  if (const auto* c = k.get_if<doc::Circle>()) {
    geom::Vec2 cc{c->center.x, c->center.y};
    // Two counterclockwise half turns, 0 to π and π back to 0, so that neither arc has equal start
    // and end angles and the chain begins and ends at angle 0.
    return CurvePath{{geom::ArcSegment{{cc, c->radius, 0, geom::kPi}, true},
                      geom::ArcSegment{{cc, c->radius, geom::kPi, 0}, true}},
                     true};
  }
  // The radius counts by its magnitude, as in measure_curve, so both agree on a record with a
  // negative one.
  if (const auto* a = k.get_if<doc::Arc>())
    return CurvePath{{geom::ArcSegment{{{a->center.x, a->center.y}, std::abs(a->radius), geom::normalize_angle(a->start),
                                        geom::normalize_angle(a->end)},
                                       true}},
                     false};
  if (const auto* e = k.get_if<doc::Ellipse>()) {
    geom::EllipseGeom g{{e->center.x, e->center.y}, {e->major.x, e->major.y}, e->ratio, e->start, e->end};
    double sweep = geom::normalize_angle(e->end - e->start);
    // A full ellipse may come out as a sweep of 2π or of 0 (start 1, end 1), so both ends of the
    // range are taken as a whole turn.
    bool full = std::abs(sweep - geom::kTau) <= 1e-9 || sweep <= 1e-14;
    if (full) sweep = geom::kTau;
    double a = geom::length(g.major_axis);
    // Written as a negated comparison so that a NaN axis is refused along with a zero one.
    if (!(a > 0)) return std::nullopt;
    // Chords within 0.0001 of the major axis length: the step angle of a circle of that radius.
    double step = 2 * std::acos(std::max(0.0, 1 - 0.0001));
    // The step is about 0.0283 radians, so a whole turn gives ceil(222.1) + 1 = 224 chords.
    std::size_t n = std::min<std::size_t>(4096, static_cast<std::size_t>(std::ceil(sweep / step)) + 1);
    std::vector<geom::Vec2> pts;
    // Runs through i = n, so the end point is included. On a full ellipse it repeats the first
    // one, which is why the chain below asks for no closing chord.
    for (std::size_t i = 0; i <= n; ++i) pts.push_back(geom::ellipse_point(g, e->start + sweep * double(i) / double(n)));
    return CurvePath{points_to_line_segments(pts, false), full};
  }
  if (const auto* pl = k.get_if<doc::LwPolyline>())
    return CurvePath{geom::polyline_segments(geom::BulgePolyline{pl->vertices, pl->closed}), pl->closed};
  if (const auto* p3 = k.get_if<doc::Polyline3d>()) {
    std::vector<geom::Vec2> pts;
    for (const geom::Vec3& v : p3->points) pts.push_back({v.x, v.y});
    return CurvePath{points_to_line_segments(pts, p3->closed), p3->closed};
  }
  if (const auto* sp = k.get_if<doc::Spline>()) {
    if (!geom::spline_is_valid(*sp)) return std::nullopt;
    // Chords within a millionth of the control polygon's length: lengths along the
    // chain agree with the curve's arc length to about that share.
    const double polygon = geom::control_polygon_length(*sp);
    // The sampling tolerance is a share of this length, so coincident control points (length 0) or
    // an infinite or NaN length leave no usable tolerance.
    if (!(polygon > 0) || !std::isfinite(polygon)) return std::nullopt;
    std::vector<geom::Vec2> pts = geom::spline_to_points(*sp, polygon * 1e-6);
    // One non-finite point would turn the summed length into NaN; without it, a chord joins its
    // neighbours.
    std::erase_if(pts, [](geom::Vec2 p) { return !geom::is_finite(p); });
    // A closed spline already ends where it starts: no closing chord.
    return CurvePath{points_to_line_segments(pts, false), sp->closed};
  }
  return std::nullopt;
}

std::expected<CurvePath, CommandError> divisible_path(const Session& session, doc::Handle handle) {
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  std::optional<CurvePath> p = curve_path_of_entity(e->kind);
  // A chain can exist and still hold no segments, so both are checked and give the same message.
  if (!p || p->segments.empty()) return std::unexpected(CommandError::message("Cannot divide/measure that object."));
  return *p;
}

// Arcs, ellipses and valid splines are measured before the chain is tried, because chords run
// shorter than the curve. An invalid spline falls through to curve_path_of_entity, which refuses
// it, and so ends as None.
CurveMeasure measure_curve(const doc::EntityKind& k) {
  if (const auto* a = k.get_if<doc::Arc>()) {
    const double sweep = geom::arc_sweep(geom::normalize_angle(a->start), geom::normalize_angle(a->end));
    return {CurveMeasure::Arc{sweep * std::abs(a->radius), sweep}};
  }
  if (const auto* e = k.get_if<doc::Ellipse>()) {
    const geom::EllipseGeom g{{e->center.x, e->center.y}, {e->major.x, e->major.y}, e->ratio, e->start, e->end};
    return {CurveMeasure::Length{geom::ellipse_arc_length(g, e->start, geom::arc_sweep(e->start, e->end))}};
  }
  if (const auto* s = k.get_if<doc::Spline>(); s && geom::spline_is_valid(*s)) {
    auto [lo, hi] = geom::spline_domain(*s);
    return {CurveMeasure::Length{geom::spline_length(*s, lo, hi)}};
  }
  std::optional<CurvePath> path = curve_path_of_entity(k);
  if (!path) return {CurveMeasure::None{}};
  return {CurveMeasure::Length{path_length(*path)}};
}

std::vector<geom::PathPoint> measure_placements(const CurvePath& path, double length) {
  std::vector<geom::PathPoint> out;
  const double total = path_length(path);
  // Each position is k times the length rather than a running sum, so rounding does not build up.
  // The 1e-9 margin keeps a point off the end: on a path of 10 at 2.5, k = 4 gives 10 and stops
  // the loop.
  for (std::size_t k = 1; double(k) * length < total - 1e-9 && out.size() < kMaxIntervalPoints; ++k)
    if (auto p = geom::segments_point_at_length(path.segments, double(k) * length)) out.push_back(*p);
  return out;
}

void push_vertex_with_bulge(std::vector<geom::Vec2>& points, std::vector<double>& bulges, geom::Vec2 point,
                            double bulge) {
  const std::size_t n = points.size();
  // Mends a list of the wrong length before the write below. The new point's own entry stays 0
  // until the next call sets it, and the bulge passed with the first point is dropped.
  bulges.resize(n, 0.0);
  if (n > 0) bulges[n - 1] = bulge;
  points.push_back(point);
  bulges.push_back(0.0);
}

geom::Vec2 pline_end_tangent(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges) {
  const std::size_t n = points.size();
  if (n < 2) return {1, 0};
  const geom::Vec2 b = points[n - 2], c = points[n - 1];
  // A bulge list shorter than the points means a straight last segment.
  const double bulge = n - 2 < bulges.size() ? bulges[n - 2] : 0.0;
  geom::Vec2 t{0, 0};
  if (auto arc = geom::arc_from_bulge(b, c, bulge)) {
    const geom::Vec2 o = arc->arc.center;
    // The radius at the last point, turned a quarter counterclockwise; a clockwise arc takes the
    // opposite. From (0, 0) to (1, 0) with bulge 1 the centre is (0.5, 0), so r is (0, 0.5) and
    // the tangent (0, 1).
    const geom::Vec2 r{-(c.y - o.y), c.x - o.x};
    const double len = geom::length(r);
    if (len > 1e-9) t = arc->ccw ? r / len : r / -len;
  } else {
    const double len = geom::length(c - b);
    if (len > 1e-9) t = (c - b) / len;
  }
  // A zero vector here means that the last two points practically coincide, so it gets the same
  // default as a lone point.
  return t.x == 0 && t.y == 0 ? geom::Vec2{1, 0} : t;
}

}  // namespace quodra::engine
