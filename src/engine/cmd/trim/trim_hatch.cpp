// Trimming a hatch: the boundary loops and the cutting edges divide the plane into
// faces; the face under the pick leaves the hatched area, and the new loops are traced
// along the graph edges that separate what stays hatched from what does not.
#include "engine/cmd/trim/trim_hatch.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geom/bulge.h"
#include "geom/hatch/boundary_graph.h"
#include "geom/hatch/face_tracing.h"
#include "geom/hatch/hatch_region.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// More vertices than this in one trimmed hatch is not traced.
constexpr std::size_t kMaxGraphVertices = 200000;

bool inside_loops(const std::vector<std::vector<Vec2>>& loops, Vec2 p) {
  bool in = false;
  for (const auto& l : loops)
    if (geom::point_in_polygon(l, p)) in = !in;
  return in;
}

}  // namespace

std::expected<std::vector<doc::EntityKind>, CommandError> trim_hatch_at_pick(const doc::Hatch& hatch,
                                                                             const EdgeSegments& edges, Vec2 pick) {
  geom::Extents box;
  std::vector<std::vector<Vec2>> loops;
  for (const doc::HatchLoop& l : hatch.loops)
    for (const geom::PolyVertex& v : l.vertices) box.add(v.p);
  if (box.is_empty()) return std::unexpected(no_cut_error());
  const double diag = std::max(geom::length(box.max - box.min), 1e-9);
  const double tol = diag * 1e-5;
  for (const doc::HatchLoop& l : hatch.loops) {
    if (l.vertices.size() < 2) continue;
    std::vector<Vec2> pts = geom::polyline_to_points({l.vertices, true}, tol);
    if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() >= 3) loops.push_back(std::move(pts));
  }
  // The cutting edges that reach the hatch, cut down to its box (grown a little) so
  // that very long edges do not swamp the graph's precision.
  const geom::Extents grown{{box.min.x - diag * 0.01, box.min.y - diag * 0.01},
                            {box.max.x + diag * 0.01, box.max.y + diag * 0.01}};
  std::vector<std::vector<Vec2>> chains;
  for (const auto& l : loops) {
    chains.push_back(l);
    chains.back().push_back(l.front());
  }
  bool crosses = false;
  for (const geom::Segment& e : edges) {
    std::vector<Vec2> pts;
    if (const auto* line = std::get_if<geom::LineGeom>(&e)) {
      const Vec2 d = line->end - line->start;
      double t0 = 0, t1 = 1;
      const double k[4] = {-d.x, d.x, -d.y, d.y};
      const double q[4] = {line->start.x - grown.min.x, grown.max.x - line->start.x, line->start.y - grown.min.y,
                           grown.max.y - line->start.y};
      bool keep = true;
      for (int i = 0; i < 4 && keep; ++i) {
        if (k[i] == 0) {
          keep = q[i] >= 0;
        } else if (k[i] < 0) {
          t0 = std::max(t0, q[i] / k[i]);
        } else {
          t1 = std::min(t1, q[i] / k[i]);
        }
        if (t0 > t1) keep = false;
      }
      if (!keep) continue;
      pts = {line->start + d * t0, line->start + d * t1};
    } else {
      geom::segment_points(e, tol, pts);
    }
    for (const auto& l : loops)
      for (std::size_t i = 0; i < l.size() && !crosses; ++i)
        for (std::size_t k = 0; k + 1 < pts.size() && !crosses; ++k)
          crosses = geom::segment_segment_intersection({l[i], l[(i + 1) % l.size()]}, {pts[k], pts[k + 1]}).has_value();
    chains.push_back(std::move(pts));
  }
  if (!crosses || !inside_loops(loops, pick)) return std::unexpected(no_cut_error());

  const double eps = diag * 1e-9;
  auto region = geom::hatch_region_at_point(chains, pick, eps, 0.0);
  auto built = geom::build_boundary_graph(chains, eps, 0.0);
  if (!region || !built || built->vertices.size() > kMaxGraphVertices) return std::unexpected(no_cut_error());
  const geom::BoundaryGraph graph = geom::prune_dangling_edges(*built);
  auto in_picked = [&](Vec2 p) {
    if (!geom::point_in_polygon(region->outer, p)) return false;
    return std::ranges::none_of(region->islands, [&](const geom::HatchIsland& i) { return geom::point_in_polygon(i.points, p); });
  };
  auto stays = [&](Vec2 p) { return inside_loops(loops, p) && !in_picked(p); };

  // The directed edges with what stays hatched on their left.
  std::unordered_map<std::size_t, std::vector<std::size_t>> next;
  std::size_t kept = 0;
  for (std::size_t u = 0; u < graph.vertices.size(); ++u)
    for (std::size_t v : graph.adjacency[u]) {
      if (v < u) continue;
      const Vec2 a = graph.vertices[u], b = graph.vertices[v], d = b - a;
      const double len = geom::length(d);
      if (len <= 0) continue;
      const Vec2 mid = a + d * 0.5, n = Vec2{-d.y, d.x} / len * std::min(len * 1e-3, diag * 1e-6);
      const bool left = stays(mid + n), right = stays(mid - n);
      if (left == right) continue;
      if (left)
        next[u].push_back(v);
      else
        next[v].push_back(u);
      ++kept;
    }
  std::vector<doc::HatchLoop> out_loops;
  std::size_t used = 0;
  while (used < kept) {
    auto start = std::ranges::find_if(next, [](const auto& kv) { return !kv.second.empty(); });
    if (start == next.end()) break;
    const std::size_t first = start->first;
    std::vector<Vec2> pts;
    std::size_t at = first;
    do {
      auto& outs = next[at];
      if (outs.empty()) break;
      const std::size_t to = outs.back();
      outs.pop_back();
      ++used;
      pts.push_back(graph.vertices[at]);
      at = to;
    } while (at != first && used <= kept);
    if (pts.size() < 3) continue;
    doc::HatchLoop loop;
    loop.outer = geom::polygon_signed_area(pts) > 0;
    for (Vec2 p : pts) loop.vertices.push_back({p, 0.0, 0.0, 0.0});
    out_loops.push_back(std::move(loop));
  }
  if (out_loops.empty()) return std::vector<doc::EntityKind>{};
  doc::Hatch out = hatch;
  out.loops = std::move(out_loops);
  out.associative = false;  // its loops no longer follow the objects they came from
  return std::vector<doc::EntityKind>{std::move(out)};
}

}  // namespace quodra::engine
