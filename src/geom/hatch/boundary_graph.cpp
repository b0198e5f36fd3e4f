// Building the hatch boundary graph: segments, a broad-phase grid, crossings, vertex
// merging by rounded keys, and gap closing between free ends.
#include "geom/hatch/boundary_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace quodra::geom {

namespace {
// Exceeding one of the first four limits abandons the build with no result. The last two only cut
// gap closing short, and the graph is still returned.
constexpr std::size_t kMaxSegments = 60000;
constexpr std::size_t kMaxCellEntries = 4000000;
constexpr std::uint64_t kMaxPairVisits = 20000000;
constexpr std::size_t kMaxIntersections = 100000;
constexpr std::size_t kMaxDangling = 50000;
constexpr std::uint64_t kGapVisitBudget = 5000000;

struct Seg {
  Vec2 p, q;
  std::size_t chain;
};

// Finite bounds can still be an infinite distance apart, such as −1e308 and 1e308; the largest
// double keeps the cell width finite.
double span_or_max(double lo, double hi) {
  double w = hi - lo;
  if (std::isinf(w)) return std::numeric_limits<double>::max();
  return w;
}

// Positions outside the grid fall into its border cells: with g = 10, −3 gives 0, 4.7 gives 4 and
// 25 gives 9. The bounds are tested before the cast, which is undefined out of range.
std::size_t cell_of(double v, std::size_t g) {
  if (std::isnan(v)) return 0;
  v = std::floor(v);
  if (v < 0) return 0;
  if (v > static_cast<double>(g - 1)) return g - 1;
  return static_cast<std::size_t>(v);
}

// The limits are ±2^63, where the cast to a signed 64-bit integer would overflow.
std::int64_t saturating_key(double v) {
  if (std::isnan(v)) return 0;
  v = std::round(v);
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

struct KeyHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
    auto a = static_cast<std::uint64_t>(k.first), b = static_cast<std::uint64_t>(k.second);
    return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6)));
  }
};

// Keeps neighbour lists free of repeats when several segments yield the same edge.
void add_neighbour(std::vector<std::size_t>& list, std::size_t v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}
}  // namespace

// Works in stages: collect usable segments, sort them into a grid, record where pairs cross, cut
// each segment at its crossings while merging vertices, then join free ends. Each stage relies on
// the indices of the one before, so `segs` must not change once collected.
std::optional<BoundaryGraph> build_boundary_graph(const std::vector<std::vector<Vec2>>& chains, double eps,
                                                  double gap_tolerance) {
  // The floor keeps e above zero, since the vertex keys divide by it.
  const double e = std::isnan(eps) ? 1e-12 : std::max(eps, 1e-12);
  // An infinite eps is not normal, so the length test below is skipped instead of dropping every
  // segment.
  const bool e_normal = std::isnormal(e) && e > 0;

  std::vector<Seg> segs;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const auto& chain = chains[c];
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      Vec2 p = chain[i], q = chain[i + 1];
      // One non-finite point removes both segments that touch it, and the rest of the chain stays.
      // All later arithmetic starts from finite ends.
      if (!is_finite(p) || !is_finite(q)) continue;
      if (e_normal && length(p - q) <= e) continue;
      segs.push_back({p, q, c});
    }
    if (segs.size() > kMaxSegments) return std::nullopt;
  }
  if (segs.empty()) return std::nullopt;
  const std::size_t n = segs.size();

  Extents box;
  for (const Seg& s : segs) {
    box.add(s.p);
    box.add(s.q);
  }

  // Broad phase: a square grid over the 1st to 99th percentile of the midpoints, so a
  // few far-away segments do not coarsen it.
  const std::size_t g = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(double(n)))), 1, 512);
  std::vector<double> xs(n), ys(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 m = point_midpoint(segs[i].p, segs[i].q);
    xs[i] = m.x;
    ys[i] = m.y;
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  // For 1000 segments these are indices 10 and 989; below 100 segments nothing is trimmed.
  const std::size_t ilo = std::min(n / 100, n - 1), ihi = std::min(n - 1 - n / 100, n - 1);
  double gx0 = box.min.x, gx1 = box.max.x, gy0 = box.min.y, gy1 = box.max.y;
  // Midpoints without spread in one axis, as with a single segment, would give an empty grid, so
  // the full box is used instead.
  if (xs[ihi] > xs[ilo] && ys[ihi] > ys[ilo]) {
    gx0 = xs[ilo];
    gx1 = xs[ihi];
    gy0 = ys[ilo];
    gy1 = ys[ihi];
  }
  const double ox = gx0, oy = gy0;
  // The lower bound avoids dividing by zero when all the geometry lies on one horizontal or
  // vertical line.
  const double cw = std::max(span_or_max(gx0, gx1) / double(g), 1e-12);
  const double ch = std::max(span_or_max(gy0, gy1) / double(g), 1e-12);
  std::vector<std::vector<std::uint32_t>> cells(g * g);
  std::size_t entries = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 l = segs[i].p, r = segs[i].q;
    if (r.x < l.x) std::swap(l, r);
    // The margin widens each segment's footprint so that rounding cannot keep two crossing
    // segments from sharing a cell. Its 1e-8 share of the extent exceeds the 1e-9 overshoot that
    // the crossing test accepts.
    const double m = 1e-14 * std::max({std::fabs(l.x), std::fabs(l.y), std::fabs(r.x), std::fabs(r.y)}) +
                     1e-8 * ((r.x - l.x) + std::fabs(r.y - l.y)) + 1e-12;
    const std::size_t c0 = cell_of((l.x - m - ox) / cw, g), c1 = cell_of((r.x + m - ox) / cw, g);
    // The segment is clipped to each column and entered only in the rows it spans there, so a long
    // diagonal fills a narrow band of cells rather than its whole bounding box.
    for (std::size_t cx = c0; cx <= c1; ++cx) {
      double ya = l.y, yb = r.y;
      // A vertical segment has no slope to divide by and keeps its full y range.
      if (r.x > l.x) {
        // Border columns reach to infinity because cell_of puts everything beyond the grid into
        // them.
        double x0 = cx == 0 ? -std::numeric_limits<double>::infinity() : ox + double(cx) * cw - m;
        double x1 = cx == g - 1 ? std::numeric_limits<double>::infinity() : ox + double(cx + 1) * cw + m;
        x0 = std::max(x0, l.x);
        x1 = std::min(x1, r.x);
        double slope = (r.y - l.y) / (r.x - l.x);
        ya = l.y + (x0 - l.x) * slope;
        yb = l.y + (x1 - l.x) * slope;
      }
      // If the interpolation overflows, the whole column is used: more pairs to test, but none
      // missed.
      std::size_t r0 = 0, r1 = g - 1;
      if (std::isfinite(ya) && std::isfinite(yb)) {
        r0 = cell_of((std::min(ya, yb) - m - oy) / ch, g);
        r1 = cell_of((std::max(ya, yb) + m - oy) / ch, g);
      }
      for (std::size_t cy = r0; cy <= r1; ++cy) cells[cx * g + cy].push_back(static_cast<std::uint32_t>(i));
      entries += r1 - r0 + 1;
    }
    if (entries > kMaxCellEntries) return std::nullopt;
  }

  // Crossings: each pair of segments sharing a cell is tested once.
  // Crossing parameters as (segment, parameter); every segment also has 0 and 1.
  std::vector<std::pair<std::uint32_t, double>> crossing_params;
  // Two segments may share many cells; this set lets only their first meeting through.
  std::unordered_set<std::uint64_t> tested;
  tested.reserve(std::min<std::size_t>(entries, 4 * n));
  std::uint64_t visits = 0;
  std::size_t crossings = 0;
  for (const auto& cell : cells) {
    for (std::size_t x = 0; x < cell.size(); ++x) {
      for (std::size_t y = x + 1; y < cell.size(); ++y) {
        // Repeated meetings count too, so the limit bounds the running time and not just the
        // number of distinct pairs.
        if (++visits > kMaxPairVisits) return std::nullopt;
        std::size_t ia = cell[x], ib = cell[y];
        if (ia == ib) continue;
        // The larger index is below n, so the key is unique per pair: with n = 100, segments 3 and
        // 7 give 307 in either order.
        std::uint64_t key = std::uint64_t(std::min(ia, ib)) * n + std::max(ia, ib);
        if (!tested.insert(key).second) continue;
        const Seg& a = segs[ia];
        const Seg& b = segs[ib];
        Vec2 d = a.q - a.p, f = b.q - b.p;
        double c = cross(d, f);
        // Relative to both lengths, this skips pairs whose angle has a sine below 1e-14, which are
        // treated as parallel. The negated form skips NaN as well.
        if (!(std::fabs(c) >= std::max(length(d) * length(f), 1e-300) * 1e-14)) continue;
        Vec2 w = b.p - a.p;
        // Solves a.p + t·d = b.p + u·f by crossing with f and with d. For (0,0)–(2,0) and
        // (1,−1)–(1,1), c = 4 and both cross products are 2, so t = u = 0.5.
        double t = cross(w, f) / c, u = cross(w, d) / c;
        // The slight overshoot keeps T-junctions whose touching end falls just short through
        // rounding.
        if (!(t >= -1e-9 && t <= 1.000000001 && u >= -1e-9 && u <= 1.000000001)) continue;
        Vec2 xp = a.p + d * t;
        // Projects the one crossing point onto each segment, so both are cut at the same place;
        // clamping folds any overshoot back onto the end.
        auto param_on = [&](const Seg& s, Vec2 dir) {
          double dd = dot(dir, dir);
          return dd <= kLengthTolSq ? 0.0 : std::clamp(projection_ratio(xp - s.p, dir), 0.0, 1.0);
        };
        crossing_params.emplace_back(static_cast<std::uint32_t>(ia), param_on(a, d));
        crossing_params.emplace_back(static_cast<std::uint32_t>(ib), param_on(b, f));
        if (++crossings > kMaxIntersections) return std::nullopt;
      }
    }
  }
  // Destroys the per-cell lists, which may hold millions of entries, before the graph is
  // allocated.
  cells.clear();

  BoundaryGraph graph;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::size_t, KeyHash> keys;
  keys.reserve(2 * n);
  graph.edge_sources.reserve(n + n / 4);
  // Points whose offsets from the box corner round to the same multiple of e share a vertex,
  // placed at the first of them. With e = 0.01 and a corner at 0, 0.998 and 1.003 both give key
  // 100. Vertices and adjacency grow together, so one index serves both.
  auto vertex_of = [&](Vec2 x) {
    std::pair<std::int64_t, std::int64_t> k{saturating_key((x.x - box.min.x) / e), saturating_key((x.y - box.min.y) / e)};
    auto [it, added] = keys.try_emplace(k, graph.vertices.size());
    if (added) {
      graph.vertices.push_back(x);
      graph.adjacency.emplace_back();
    }
    return it->second;
  };
  // Group the crossing parameters by segment (a counting sort, no per-segment lists).
  std::vector<std::size_t> first_param(n + 1, 0);
  // Counts are stored one slot up, so that after the running sum segment i owns the range from
  // first_param[i] to first_param[i + 1]. Counts of 2, 0 and 3 become 0, 2, 2, 5.
  for (const auto& cp : crossing_params) ++first_param[cp.first + 1];
  for (std::size_t i = 0; i < n; ++i) first_param[i + 1] += first_param[i];
  std::vector<double> grouped(crossing_params.size());
  {
    // A separate write cursor per segment leaves first_param intact for the loop below.
    std::vector<std::size_t> fill(first_param.begin(), first_param.end() - 1);
    for (const auto& cp : crossing_params) grouped[fill[cp.first]++] = cp.second;
  }
  graph.vertex_sources.reserve(n);
  std::vector<double> ts;
  for (std::size_t i = 0; i < n; ++i) {
    const Seg& s = segs[i];
    ts.assign({0.0, 1.0});
    ts.insert(ts.end(), grouped.begin() + static_cast<std::ptrdiff_t>(first_param[i]),
              grouped.begin() + static_cast<std::ptrdiff_t>(first_param[i + 1]));
    std::sort(ts.begin(), ts.end());
    // In sorted order, a parameter within 1e-12 of the last kept one is dropped, so several
    // segments crossing at one point cut it once.
    std::size_t kept = 1;
    for (std::size_t k = 1; k < ts.size(); ++k)
      if (!(ts[k] - ts[kept - 1] < 1e-12)) ts[kept++] = ts[k];
    ts.resize(kept);
    graph.vertex_sources.emplace_back(vertex_of(s.p), s.chain);
    Vec2 d = s.q - s.p;
    for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
      std::size_t a = vertex_of(s.p + d * ts[k]);
      std::size_t b = vertex_of(s.p + d * ts[k + 1]);
      // A piece whose ends merged into one vertex would be a loop, which the graph does not allow.
      if (a == b) continue;
      // try_emplace leaves an existing entry alone, so the first chain to produce an edge stays
      // its source.
      graph.edge_sources.try_emplace(edge_key(a, b), s.chain);
      add_neighbour(graph.adjacency[a], b);
      add_neighbour(graph.adjacency[b], a);
    }
  }

  // Gap closing between free ends, nearest first, each end at most once.
  if (std::isfinite(gap_tolerance) && gap_tolerance > eps) {
    struct Dangling {
      double x;
      std::size_t vertex;
    };
    std::vector<Dangling> dangling;
    // A free end is a vertex with exactly one neighbour.
    for (std::size_t v = 0; v < graph.vertices.size() && dangling.size() < kMaxDangling; ++v)
      if (graph.adjacency[v].size() == 1) dangling.push_back({graph.vertices[v].x, v});
    // Sorting by x lets each search start by bisection and stop once x leaves the tolerance
    // window.
    std::stable_sort(dangling.begin(), dangling.end(),
                     [](const Dangling& a, const Dangling& b) { return total_less(a.x, b.x); });
    // Indexed by position in the sorted list, not by vertex number.
    std::vector<bool> joined(dangling.size(), false);
    std::uint64_t budget = kGapVisitBudget;
    // Ends are taken from left to right, and each picks its nearest unjoined partner at that
    // moment. With tolerance 2 and ends at 0, 1 and 1.5 on a line, 0 takes 1 and 1.5 stays free.
    // An end that finds no partner remains available to later ones.
    for (std::size_t i = 0; i < dangling.size() && budget > 0; ++i) {
      if (joined[i]) continue;
      const std::size_t vi = dangling[i].vertex;
      const Vec2 pi = graph.vertices[vi];
      const double lo = dangling[i].x - gap_tolerance, hi = dangling[i].x + gap_tolerance;
      auto first = std::partition_point(dangling.begin(), dangling.end(), [lo](const Dangling& d) { return d.x < lo; });
      std::optional<std::size_t> best;
      double best_d = 0;
      for (auto it = first; it != dangling.end() && it->x <= hi && budget > 0; ++it) {
        --budget;
        std::size_t j = static_cast<std::size_t>(it - dangling.begin());
        if (j == i || joined[j]) continue;
        const auto& adj = graph.adjacency[vi];
        // The two ends of an isolated segment are already neighbours and must not be joined again.
        if (std::find(adj.begin(), adj.end(), it->vertex) != adj.end()) continue;
        double dist = length(graph.vertices[it->vertex] - pi);
        if (dist <= gap_tolerance && (!best || dist < best_d)) {
          best = j;
          best_d = dist;
        }
      }
      if (!best) continue;
      const std::size_t vj = dangling[*best].vertex;
      // A free end has a single neighbour, so the front entry identifies its only edge; the
      // joining edge inherits that edge's chain.
      std::size_t first_neighbour = graph.adjacency[vi].front();
      graph.adjacency[vi].push_back(vj);
      graph.adjacency[vj].push_back(vi);
      auto src = graph.edge_sources.find(edge_key(vi, first_neighbour));
      if (src != graph.edge_sources.end()) graph.edge_sources[edge_key(vi, vj)] = src->second;
      joined[i] = true;
      joined[*best] = true;
    }
  }
  return graph;
}

}  // namespace quodra::geom
