/*
 * Turns hatch loops, cutting edges and boundary pieces into plain lists and counts how many loop
 * polygons hold a point. Point lists made here become BoxedPolygon values through boxed_polygon,
 * and the nesting functions search those through a box index. Results keep the input order. Lists
 * made per loop, piece, index or sample have one entry for each input, so callers can match them
 * by position, while the vertex and clipping lists drop unusable entries. No state is kept between
 * calls; piece_group_roots alone changes an argument, the parent list.
 */
#include "engine/hatches/hatch_trim_helpers.h"

#include <cmath>

#include "geom/arc.h"
#include "geom/box_clip.h"
#include "geom/bulge.h"
#include "geom/hatch/face_tracing.h"
#include "geom/offset/piece_index.h"

namespace quodra::engine {

using geom::Vec2;

BoxedPolygon boxed_polygon(std::vector<Vec2> points) {
  // The box is built before the points are moved into the result. With no points it stays a
  // default Extents, and loop_nesting_depths leaves such a polygon out by its point count.
  geom::Extents box;
  for (Vec2 p : points) box.add(p);
  return {box.min, box.max, std::move(points)};
}

std::vector<Vec2> finite_loop_vertex_points(std::span<const doc::HatchLoop> loops) {
  std::vector<Vec2> out;
  for (const doc::HatchLoop& l : loops)
    for (const geom::PolyVertex& v : l.vertices)
      if (std::isfinite(v.p.x) && std::isfinite(v.p.y)) out.push_back(v.p);
  return out;
}

std::vector<std::vector<Vec2>> loop_polygons(std::span<const doc::HatchLoop> loops, double s) {
  std::vector<std::vector<Vec2>> out;
  out.reserve(loops.size());
  for (const doc::HatchLoop& l : loops)
    out.push_back(geom::segment_chain_points(geom::polyline_segments({l.vertices, true}), s * 1e-5));
  return out;
}

std::vector<geom::Segment> edges_clipped_to_box(std::span<const geom::Segment> edges, const geom::Extents& box) {
  std::vector<geom::Segment> out;
  // A bound that is NaN fails these comparisons just as min above max does, so neither kind of box
  // gets as far as boxes_meet.
  auto valid = [](const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; };
  for (const geom::Segment& e : edges) {
    geom::Extents own;
    if (const auto* a = std::get_if<geom::ArcSegment>(&e)) {
      // Written as !(radius > 0) so that a NaN radius is dropped together with zero and negative
      // ones.
      if (!geom::is_finite(a->arc.center) || !(a->arc.radius > 0) || !std::isfinite(a->arc.radius)) continue;
      own = geom::arc_bounds(a->arc);
    } else {
      const auto& l = std::get<geom::LineGeom>(e);
      if (!geom::is_finite(l.start) || !geom::is_finite(l.end)) continue;
      own = geom::line_extents(l);
    }
    if (!valid(own) || !valid(box) || !geom::boxes_meet(own, box)) continue;
    // Meeting boxes do not prove that the edge enters: a slanted line can pass outside a corner of
    // the box, so the clip may still give nothing.
    if (auto clipped = geom::clip_segment_to_box(e, box)) out.push_back(*clipped);
  }
  return out;
}

std::vector<std::vector<SplitPoint>> piece_end_points(std::span<const geom::Segment> pieces) {
  std::vector<std::vector<SplitPoint>> out;
  out.reserve(pieces.size());
  for (const geom::Segment& s : pieces) {
    Vec2 first, last;
    if (const auto* a = std::get_if<geom::ArcSegment>(&s)) {
      auto at = [&](double angle) {
        return a->arc.center + Vec2{std::cos(angle), std::sin(angle)} * a->arc.radius;
      };
      // The angles run counter-clockwise from start to end, so a clockwise piece begins at
      // end_angle. With centre (0, 0), radius 2 and angles 0 and π/2, a ccw piece gives (2, 0)
      // then (0, 2), and a clockwise one the reverse.
      first = at(a->ccw ? a->arc.start_angle : a->arc.end_angle);
      last = at(a->ccw ? a->arc.end_angle : a->arc.start_angle);
    } else {
      const auto& l = std::get<geom::LineGeom>(s);
      first = l.start;
      last = l.end;
    }
    out.push_back({{0.0, first}, {1.0, last}});
  }
  return out;
}

std::vector<Vec2> piece_midpoints(std::span<const std::optional<geom::Segment>> pieces) {
  std::vector<Vec2> out;
  out.reserve(pieces.size());
  // The placeholder keeps the list in step with the pieces. Callers must look at the piece itself
  // to tell it from a real midpoint at (0, 0).
  for (const auto& s : pieces) out.push_back(s ? geom::segment_midpoint(*s) : Vec2{0, 0});
  return out;
}

std::vector<std::uint64_t> piece_group_roots(std::span<const std::size_t> indices,
                                             std::span<const std::uint64_t> piece_groups,
                                             std::vector<std::uint64_t>& parents) {
  std::vector<std::uint64_t> out;
  out.reserve(indices.size());
  const std::uint64_t count = parents.size();
  for (std::size_t i : indices) {
    if (i >= piece_groups.size()) {
      out.push_back(UINT64_MAX);
      continue;
    }
    std::uint64_t g = piece_groups[i];
    // The step limit ends the walk even if the parents form a cycle, and a group outside the list
    // counts as its own root. With parents {0, 0, 1, 2} and g = 3, parents[3] becomes 1, g moves
    // to 1 and then to 0, the root.
    for (std::uint64_t step = 0; step < count && g < count && parents[g] != g; ++step) {
      // The parent may itself lie outside the list; it is then not used as an index, g takes its
      // value and the loop ends.
      if (parents[g] < count) parents[g] = parents[parents[g]];
      g = parents[g];
    }
    out.push_back(g);
  }
  return out;
}

std::vector<std::size_t> loop_nesting_depths(std::span<const Vec2> samples, std::size_t a,
                                             std::span<const BoxedPolygon> polygons) {
  std::vector<geom::IndexItem> items;
  for (std::size_t j = 0; j < polygons.size(); ++j) {
    const geom::Extents box{polygons[j].min, polygons[j].max};
    // Each item carries its position in polygons, so the ids stay right although some polygons are
    // left out of the index.
    if (polygons[j].points.size() > 2 && !box.is_empty()) items.push_back({box, geom::box_centre(box), j});
  }
  geom::WorkBudget budget{0, UINT64_MAX - 1};
  const geom::PieceIndex index(std::move(items), polygons.size(), budget);
  std::vector<std::size_t> out;
  out.reserve(samples.size());
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const Vec2 p = samples[k];
    std::size_t count = 0;
    // The query box is the single point p. For the sample (5, 5) inside three nested squares, one
    // of them its own, the count is 2.
    index.query({p, p}, [&](std::size_t j) {
      if (j != a + k && geom::point_in_polygon(polygons[j].points, p)) ++count;
      return true;
    });
    out.push_back(count);
  }
  return out;
}

std::vector<bool> points_within_nesting_depth(std::span<const Vec2> samples, std::size_t a,
                                              std::span<const BoxedPolygon> polygons,
                                              std::optional<std::size_t> limit) {
  // Without a limit no index is built and no polygon is looked at.
  if (!limit) return std::vector<bool>(samples.size(), true);
  std::vector<bool> out;
  for (std::size_t depth : loop_nesting_depths(samples, a, polygons)) out.push_back(depth <= *limit);
  return out;
}

}  // namespace quodra::engine
