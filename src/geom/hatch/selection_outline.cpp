// Outline of boundary objects and a polygon's interior point.
#include "geom/hatch/selection_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/detail/numeric.h"
#include "geom/hatch/boundary_graph.h"
#include "geom/hatch/face_tracing.h"

namespace quodra::geom {

// Turns boundary chains into one counter-clockwise outline, and separately finds a point inside a
// polygon by scanning it at five heights. The outline comes from a graph whose dangling edges are
// pruned and whose remaining edges must form one component, walked around the outside from an
// extreme vertex.
std::optional<SelectionOutline> selection_outline(const std::vector<std::vector<Vec2>>& chains, double eps,
                                                  double gap_tolerance) {
  auto graph = build_boundary_graph(chains, eps, gap_tolerance);
  if (!graph) return std::nullopt;
  const BoundaryGraph pruned = prune_dangling_edges(*graph);
  const std::vector<std::size_t> comp = graph_components(pruned);
  std::optional<std::size_t> start, component;
  std::size_t degree_sum = 0;
  for (std::size_t v = 0; v < pruned.adjacency.size(); ++v) {
    if (pruned.adjacency[v].empty()) continue;
    if (v >= comp.size() || v >= pruned.vertices.size()) return std::nullopt;
    if (component && *component != comp[v]) return std::nullopt;
    component = comp[v];
    degree_sum = detail::saturating_add(degree_sum, pruned.adjacency[v].size());
    const Vec2 p = pruned.vertices[v];
    if (!start) {
      start = v;
    } else {
      const Vec2 s = pruned.vertices[*start];
      // The leftmost vertex, the lowest on a tie, cannot be enclosed by other edges, so the outer
      // walk can start there.
      if (p.x < s.x || (p.x == s.x && p.y < s.y)) start = v;
    }
  }
  if (!start) return std::nullopt;
  auto walk = outer_boundary_walk(pruned, *start, detail::saturating_add(degree_sum, 4));
  if (!walk || walk->size() <= 2) return std::nullopt;
  // The walk's vertex numbers index both graphs, so this relies on pruning keeping the numbering.
  SelectionOutline outline{vertex_points(pruned, *walk), walk_sources(*graph, *walk)};
  if (!(polygon_signed_area(outline.points) > 0)) return std::nullopt;
  return outline;
}

std::optional<Vec2> polygon_interior_point(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  Extents box;
  for (Vec2 p : points) box.add(p);
  if (n < 3 || box.is_empty()) return std::nullopt;
  double h = box.max.y - box.min.y;
  // Finite ends such as -1e308 and 1e308 overflow the difference; the cap keeps the scan heights
  // finite.
  if (std::isinf(h) && std::isfinite(box.min.y) && std::isfinite(box.max.y)) h = std::numeric_limits<double>::max();
  if (!(h > 0)) return std::nullopt;
  std::optional<Vec2> best;
  double best_width = 0.0;
  std::vector<double> xs;
  for (double f : {0.5, 0.381966, 0.618034, 0.25, 0.75}) {
    const double y = box.min.y + f * h;
    xs.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = points[i], b = points[(i + 1) % n];
      // A vertex exactly at y counts as below, so horizontal edges never divide by zero and the
      // closed ring gives an even number of crossings.
      if ((y < a.y) != (y < b.y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end(), total_less);
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      const double w = xs[i + 1] - xs[i];
      if (!std::isfinite(w)) continue;
      // A tie keeps the earlier chord: crossings 0, 1, 4, 5 give two widths of 1, and x = 0.5
      // stays.
      if (!best || w > best_width) best = Vec2{(xs[i] + xs[i + 1]) * 0.5, y}, best_width = w;
    }
  }
  if (!best || !(best_width > 0)) return std::nullopt;
  return best;
}

}  // namespace quodra::geom
