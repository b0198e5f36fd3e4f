/*
 * Breaks curves into line and arc pieces and finds the points where a subject crosses them. The
 * pieces are sorted into boxed and unboxed lists, and the padded boxes then rule out far edges
 * before the exact intersection is computed. No state is kept between calls, but the sorted lists
 * point into the caller's edges, so those must stay alive and in place until the crossings are
 * found. An edge whose box is empty or not finite is still crossed exactly, not dropped.
 */
#include "engine/edges/cutting_edges.h"

#include <algorithm>
#include <cmath>

#include "engine/detail/numbers.h"
#include "engine/edges/search_region.h"
#include "geom/arc.h"
#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_eval.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

bool edge_box_finite(const geom::Extents& b) { return geom::is_finite(b.min) && geom::is_finite(b.max); }

}  // namespace

std::vector<Segment> closed_loop_edges(std::span<const Vec2> points, std::size_t from, std::size_t to,
                                       std::size_t modulus) {
  std::vector<Segment> out;
  // A modulus of zero would make the remainder below undefined.
  if (modulus == 0) return out;
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t next = (i + 1) % modulus;
    if (i < points.size() && next < points.size()) out.emplace_back(LineGeom{points[i], points[next]});
  }
  return out;
}

std::vector<Segment> segments_between_distinct_points(std::span<const Vec2> points) {
  std::vector<Segment> out;
  // Writing k + 1 < size keeps an empty span from wrapping below zero. A gap that is not a number
  // fails the comparison and is left out too.
  for (std::size_t k = 0; k + 1 < points.size(); ++k)
    if (geom::length(points[k + 1] - points[k]) > 1e-15) out.emplace_back(LineGeom{points[k], points[k + 1]});
  return out;
}

geom::Extents padded_edge_box(const Segment& edge) {
  // fmin and fmax let a not-a-number end coordinate give way to the other end's.
  geom::Extents b = segment_box(edge);
  if (!box_valid(b)) return b;
  const auto* arc = std::get_if<geom::ArcSegment>(&edge);
  const double r = arc ? std::fabs(arc->arc.radius) : 0.0;
  // The pad grows with distance from the origin, radius and span, as rounding does: a line from
  // (0, 0) to (10, 0) gets 11e-9 + 10e-6, about 1.0011e-5.
  const double m = std::max({std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.max.x), std::fabs(b.max.y)});
  // A span too wide for a double pads like the widest finite one.
  const double pad = (m + 1 + r) * 1e-9 + (finite_or_max(b.max.x - b.min.x) + finite_or_max(b.max.y - b.min.y)) * 1e-6;
  return {{b.min.x - pad, b.min.y - pad}, {b.max.x + pad, b.max.y + pad}};
}

EdgesWithBoxes edges_with_boxes(std::span<const Segment> edges) {
  EdgesWithBoxes out;
  for (const Segment& e : edges) {
    const geom::Extents b = padded_edge_box(e);
    // Tested after padding, because the pad can push a huge coordinate to infinity.
    if (box_valid(b) && edge_box_finite(b))
      out.boxed.push_back({b.min, b.max, &e});
    else
      out.unboxed.push_back(&e);
  }
  return out;
}

std::vector<Vec2> crossings_near_box(const Segment& subject, const geom::Extents& box, std::span<const BoxedEdge> boxed,
                                     std::span<const Segment* const> unboxed) {
  std::vector<Vec2> out;
  auto cross = [&](const Segment& edge) {
    for (Vec2 x : geom::segment_intersections(subject, edge, false)) out.push_back(x);
  };
  const bool test = edge_box_finite(box);
  // A finite box turned inside out holds no point, so no boxed edge can meet it.
  const bool inverted = test && (box.max.x < box.min.x || box.max.y < box.min.y);
  for (const BoxedEdge& e : boxed) {
    // Leaves only this loop, so the unboxed edges are still crossed.
    if (inverted) break;
    // Boxes that merely touch count as overlapping, so a crossing on the border is kept.
    if (test && !(e.max.x >= e.min.x && e.max.y >= e.min.y && e.min.x <= box.max.x && e.max.x >= box.min.x &&
                  e.min.y <= box.max.y && e.max.y >= box.min.y))
      continue;
    cross(*e.edge);
  }
  for (const Segment* e : unboxed) cross(*e);
  return out;
}

std::vector<Segment> curve_segments(const geom::Curve& curve) {
  return std::visit(
      [](const auto& c) -> std::vector<Segment> {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, Segment>) {
          return {c};
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          // A negative radius describes the same circle, so its sign is dropped.
          return {geom::ArcSegment{{c.center, std::fabs(c.radius), 0.0, kFullCircleEnd}, true}};
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          return segments_between_distinct_points(geom::ellipse_points(c, 1e-4 * geom::length(c.major_axis)));
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          // An invalid spline has no points to walk.
          if (!geom::spline_is_valid(c)) return {};
          // The tolerance follows the size of the spline: a control polygon 200 long gives 2e-3,
          // and a tiny one stops at 1e-9.
          const double tol = c.control.size() < 2 ? 1e-9 : std::max(1e-5 * geom::control_polygon_length(c), 1e-9);
          return segments_between_distinct_points(geom::spline_to_points(c, tol));
        } else if constexpr (std::is_same_v<T, geom::InfiniteLine>) {
          const Vec2 back = c.one_sided ? c.base : c.base - c.direction * kExtensionLength;
          return {LineGeom{back, c.base + c.direction * kExtensionLength}};
        } else if constexpr (std::is_same_v<T, geom::CurvePolyline>) {
          return closed_loop_edges(c.points, 0, c.points.size(), c.points.size());
        } else {
          // Other kinds, such as a point, have no pieces. A kind newly added to the variant also
          // lands here without a compile error.
          return {};
        }
      },
      curve);
}

}  // namespace quodra::engine
