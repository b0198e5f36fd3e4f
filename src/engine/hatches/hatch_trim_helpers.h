// The list steps of trimming a hatch: its finite vertex points, its loops as point
// polygons, the cutting edges near it, the end and middle points of boundary pieces,
// how deep sample points nest among loops, and the probe points that move a pick off
// an edge into the hatched area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// A position along a piece: t = 0 at its first point of travel, 1 at its last.
struct SplitPoint {
  double t = 0.0;
  geom::Vec2 point;
};

/// A loop polygon with its bounding box.
struct BoxedPolygon {
  geom::Vec2 min, max;
  std::vector<geom::Vec2> points;
};

BoxedPolygon boxed_polygon(std::vector<geom::Vec2> points);

/// Every vertex point of every loop, in order, leaving out those with a non-finite x or y.
std::vector<geom::Vec2> finite_loop_vertex_points(std::span<const doc::HatchLoop> loops);

/// Each loop as a closed chain flattened to one point list at the chord tolerance s × 1e-5.
std::vector<std::vector<geom::Vec2>> loop_polygons(std::span<const doc::HatchLoop> loops, double s);

/// The finite cutting edges whose box meets the box: arcs whole, lines clipped to it
/// (a line with nothing of positive length inside is left out).
std::vector<geom::Segment> edges_clipped_to_box(std::span<const geom::Segment> edges, const geom::Extents& box);

/// Per piece, its first and last point of travel at t = 0 and t = 1.
std::vector<std::vector<SplitPoint>> piece_end_points(std::span<const geom::Segment> pieces);

/// The middle of each piece's segment, (0, 0) for a record without one.
std::vector<geom::Vec2> piece_midpoints(std::span<const std::optional<geom::Segment>> pieces);

/// The root group of each listed piece (the largest value for an index beyond the
/// pieces), following the parents from the piece's group with path halving; the parent
/// list is updated in place.
std::vector<std::uint64_t> piece_group_roots(std::span<const std::size_t> indices,
                                             std::span<const std::uint64_t> piece_groups,
                                             std::vector<std::uint64_t>& parents);

/// The items of a cyclic list (n >= 1) read backwards from just before `start` round to
/// `start` itself, as a lazy range: start - 1, start - 2, ..., start.
template <class T>
auto reverse_cyclic_items(std::span<const T> items, std::size_t start) {
  const std::size_t n = items.size();
  return std::views::iota(std::size_t{1}, n + 1) | std::views::transform([items, start, n](std::size_t k) -> const T& {
           return items[(n + start % n - k % n) % n];
         });
}

/// For the k-th sample (which belongs to polygon a + k), the number of other polygons of
/// more than two points that hold it by the even-odd rule (box test first). Boxes are
/// looked up through an index, so the work follows the boxes that hold each sample.
std::vector<std::size_t> loop_nesting_depths(std::span<const geom::Vec2> samples, std::size_t a,
                                             std::span<const BoxedPolygon> polygons);

/// Whether each sample nests in at most `limit` other polygons; all true without a limit.
std::vector<bool> points_within_nesting_depth(std::span<const geom::Vec2> samples, std::size_t a,
                                              std::span<const BoxedPolygon> polygons,
                                              std::optional<std::size_t> limit);

/// The first of c + v·(t·k), c − v·(t·k) over the factors t in order that passes the test.
template <class Test>
std::optional<geom::Vec2> offset_probe_points(geom::Vec2 c, geom::Vec2 v, double k, std::span<const double> factors,
                                              Test&& test) {
  for (double t : factors) {
    const geom::Vec2 step = v * (t * k);
    if (test(c + step)) return c + step;
    if (test(c - step)) return c - step;
  }
  return std::nullopt;
}

}  // namespace quodra::engine
