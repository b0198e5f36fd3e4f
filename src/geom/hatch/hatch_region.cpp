// Finding the hatch region at a picked point: the face, then the islands inside it.
#include "geom/hatch/hatch_region.h"

#include <algorithm>
#include <limits>

#include "geom/hatch/boundary_graph.h"
#include "geom/hatch/face_tracing.h"

namespace quodra::geom {

namespace {
// Sorting comes first because std::unique drops only adjacent repeats: {5, 2, 5, 3} becomes {2, 3,
// 5}.
void sort_unique(std::vector<std::size_t>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Shared edges count as inside, so a box is within itself.
bool within(const Extents& inner, const Extents& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
         inner.max.y <= outer.max.y;
}

bool in_box(Vec2 p, const Extents& box) {
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

// Counts accepted islands only; pieces that are skipped do not use it up.
constexpr std::size_t kMaxIslands = 4096;
}  // namespace

std::optional<std::vector<Vec2>> boundary_at_point(const std::vector<std::vector<Vec2>>& chains, Vec2 pick, double eps,
                                                   double gap_tolerance) {
  auto graph = build_boundary_graph(chains, eps, gap_tolerance);
  if (!graph) return std::nullopt;
  auto face = face_at_point(*graph, pick);
  if (!face) return std::nullopt;
  return vertex_points(*graph, *face);
}

// Pieces are numbered on the full graph but outlined on the pruned one. This works because pruning
// keeps every vertex, so one index means the same point in both.
std::optional<HatchRegion> hatch_region_at_point(const std::vector<std::vector<Vec2>>& chains, Vec2 pick, double eps,
                                                 double gap_tolerance) {
  auto graph = build_boundary_graph(chains, eps, gap_tolerance);
  if (!graph) return std::nullopt;
  auto face = face_at_point(*graph, pick);
  if (!face) return std::nullopt;
  HatchRegion region;
  region.outer = vertex_points(*graph, *face);

  const std::vector<std::size_t> comp = graph_components(*graph);
  // Numbers start at 0, so the highest plus one is the count; the empty check keeps max_element's
  // end iterator from being dereferenced.
  const std::size_t ncomp = comp.empty() ? 0 : *std::max_element(comp.begin(), comp.end()) + 1;
  std::vector<bool> face_comp(ncomp, false);
  for (std::size_t v : *face)
    if (v < comp.size()) face_comp[comp[v]] = true;
  Extents outer_box;
  for (Vec2 p : region.outer) outer_box.add(p);

  const BoundaryGraph pruned = prune_dangling_edges(*graph);
  // Doubles as "no start vertex" and as the ceiling where the degree sums saturate instead of
  // wrapping.
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> start(ncomp, kNone);
  std::vector<std::size_t> degree(ncomp, 0);
  for (std::size_t v = 0; v < pruned.adjacency.size(); ++v) {
    // A piece without a closed loop loses all its edges in pruning, so it never gets a start and
    // yields no island.
    if (pruned.adjacency[v].empty() || v >= comp.size() || v >= pruned.vertices.size()) continue;
    std::size_t c = comp[v];
    // Linework connected to the face is part of its boundary, not an island.
    if (face_comp[c]) continue;
    std::size_t add = pruned.adjacency[v].size();
    degree[c] = degree[c] > kNone - add ? kNone : degree[c] + add;
    if (start[c] == kNone) {
      start[c] = v;
    } else {
      Vec2 p = pruned.vertices[v], s = pruned.vertices[start[c]];
      // Leftmost, then lowest, as outer_boundary_walk expects: of (2,2), (6,2) and (4,5) it keeps
      // (2,2).
      if (p.x < s.x || (p.x == s.x && p.y < s.y)) start[c] = v;
    }
  }
  std::vector<std::vector<std::size_t>> sources(ncomp);
  // Read from the full graph, since the pruned one has no source tables; a triangle's pruned tail
  // therefore still appears in its island's sources.
  for (const auto& [v, chain] : graph->vertex_sources)
    if (v < comp.size() && start[comp[v]] != kNone) sources[comp[v]].push_back(chain);

  for (std::size_t c = 0; c < ncomp; ++c) {
    if (start[c] == kNone) continue;
    if (region.islands.size() >= kMaxIslands) break;
    const std::size_t v = start[c];
    const Vec2 sp = pruned.vertices[v];
    if (!in_box(sp, outer_box) || region.outer.size() < 3 || !point_in_polygon(region.outer, sp)) continue;
    // The degree sum counts each edge once per direction, so a lone square gives 8 and a limit of
    // 12 steps.
    std::size_t steps = degree[c] > kNone - 4 ? kNone : degree[c] + 4;
    auto walk = outer_boundary_walk(pruned, v, steps);
    if (!walk || walk->size() < 3) continue;
    std::vector<Vec2> outline = vertex_points(pruned, *walk);
    double area = polygon_signed_area(outline);
    // The negated comparison also rejects NaN.
    if (!(area > 0) || !std::isfinite(area)) continue;
    Extents box;
    for (Vec2 p : outline) box.add(p);
    if (box.is_empty() || !within(box, outer_box)) continue;
    // An outline around the pick cannot be a hole in the area being hatched.
    if (point_in_polygon(outline, pick)) continue;
    HatchIsland island;
    island.points = std::move(outline);
    island.sources = std::move(sources[c]);
    sort_unique(island.sources);
    region.islands.push_back(std::move(island));
  }

  region.outer_sources = walk_sources(*graph, *face);
  return region;
}

}  // namespace quodra::geom
