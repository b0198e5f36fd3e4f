// Flattening, duplicate-loop removal and island styles of hatch boundaries.
#include "render/hatch/hatch_prepare.h"

#include <cmath>
#include <limits>

#include "geom/bulge.h"
#include "render/tessellate.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// Comparing two n-point rings costs 2n² of this; past it, later loops are all kept.
constexpr std::uint64_t kDuplicateBudget = 50000000;
// Above this product of loops and points the island test would be too slow to run.
constexpr std::uint64_t kIslandWork = 20000000;
// Inclusive distance in drawing units, the same at every drawing size: a ring shifted by 2e-4 is
// already a different loop.
constexpr double kSameLoop = 1e-4;

bool near(Vec2 a, Vec2 b) { return geom::length(a - b) <= kSameLoop; }

// Tries each starting point of `cand`, first in its own direction, then reversed. The caller must
// have checked that both rings have the same number of points, as `cand` is indexed by the length
// of `kept`.
bool same_ring(const Polygon& kept, const Polygon& cand) {
  const std::size_t n = kept.size();
  for (std::size_t s = 0; s < n; ++s) {
    bool all = true;
    for (std::size_t i = 0; i < n && all; ++i) all = near(kept[i], cand[(s + i) % n]);
    if (all) return true;
  }
  for (std::size_t s = 0; s < n; ++s) {
    bool all = true;
    // Adding n before subtracting keeps the unsigned index from wrapping: n = 4, s = 1, i = 3
    // gives index 2.
    for (std::size_t i = 0; i < n && all; ++i) all = near(kept[i], cand[(n + s - i) % n]);
    if (all) return true;
  }
  return false;
}

// Even-odd test: each edge crossed by the ray from p towards +x flips the result.
bool polygon_contains(const Polygon& poly, Vec2 p) {
  bool inside = false;
  const std::size_t n = poly.size();
  for (std::size_t h = 0, l = n - 1; h < n; l = h++) {
    const Vec2 ph = poly[h], pl = poly[l];
    // One strict comparison at both ends counts a shared vertex at p's height consistently, and it
    // excludes horizontal edges, so the division never meets a zero height.
    if ((p.y < ph.y) != (p.y < pl.y) && p.x < ph.x + (p.y - ph.y) * (pl.x - ph.x) / (pl.y - ph.y)) inside = !inside;
  }
  return inside;
}

std::optional<Vec2> test_point(const Polygon& poly) {
  const std::size_t n = poly.size();
  // Running to n includes the closing edge, from the last point back to the first.
  for (std::size_t i = 1; i <= n; ++i) {
    const Vec2 a = poly[i - 1], b = poly[i % n];
    const Vec2 mid = (a + b) * 0.5;
    if (geom::length(b - a) > 1e-12 && geom::is_finite(mid)) return mid;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Polygon> flatten_hatch_loops(const std::vector<doc::HatchLoop>& loops, double tolerance) {
  std::vector<Polygon> out;
  out.reserve(loops.size());
  for (const auto& loop : loops) {
    Polygon pts = geom::polyline_to_points({loop.vertices, true}, tolerance);
    // Polygons are closed implicitly, so an exactly repeated end point is dropped here. Short
    // results still go out, which keeps output positions equal to loop positions.
    if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
    out.push_back(std::move(pts));
  }
  return out;
}

bool island_depth_allows(const std::vector<Polygon>& polygons, std::size_t i, std::size_t allowed) {
  const auto p = test_point(polygons[i]);
  if (!p) return true;
  std::size_t depth = 0;
  // Counting stops once the polygon is known to lie too deep.
  for (std::size_t j = 0; j < polygons.size() && depth <= allowed; ++j)
    if (j != i && polygon_contains(polygons[j], *p)) ++depth;
  return depth <= allowed;
}

std::vector<Polygon> clean_hatch_loops(std::vector<Polygon> polygons, std::uint8_t style) {
  std::vector<Polygon> kept;
  std::uint64_t budget = kDuplicateBudget;
  for (auto& cand : polygons) {
    if (cand.size() <= 2) continue;
    bool duplicate = false;
    for (const Polygon& k : kept) {
      if (k.size() != cand.size()) continue;
      const auto n = static_cast<std::uint64_t>(cand.size());
      // The size check keeps 2n² from overflowing. Two rings of 5,000 points cost 50,000,000, the
      // whole budget at once.
      const std::uint64_t cost = n > 0x7FFFFFFF ? ~0ull : 2 * n * n;
      if (budget < cost) {
        // Zeroing the budget ends comparison for all later loops too, since even a triangle costs
        // 18. The candidate is then kept as not a duplicate.
        budget = 0;
        break;
      }
      budget -= cost;
      if (same_ring(k, cand)) {
        duplicate = true;
        break;
      }
    }
    if (!duplicate) kept.push_back(std::move(cand));
  }
  if (style != 1 && style != 2) return kept;
  const std::size_t allowed = style == 1 ? 1 : 0;
  std::uint64_t points = 0;
  for (const Polygon& p : kept) points += p.size();
  const auto count = static_cast<std::uint64_t>(kept.size());
  // Dividing avoids an overflowing product. 3,000 squares have 12,000 points, and 20,000,000 /
  // 12,000 = 1,666 is below 3,000, so the style is skipped.
  if (points != 0 && count > kIslandWork / points) return kept;
  if (count * points > kIslandWork) return kept;
  std::vector<Polygon> out;
  // Depth is counted against the full kept set, so polygons are copied out, not moved: later tests
  // still read them.
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (island_depth_allows(kept, i, allowed)) out.push_back(kept[i]);
  return out;
}

PreparedHatch prepare_hatch(const doc::Hatch& h, std::vector<Polygon> raw) {
  PreparedHatch r;
  r.pattern = h.pattern;
  r.loops = h.loops;
  r.own_pattern_lines = h.pattern_lines;
  r.gradient = h.gradient;
  r.scale = h.scale;
  r.angle = h.angle;
  r.elevation = h.elevation;
  r.origin = h.origin;
  r.background = h.background;
  r.solid = h.solid;
  r.associative = h.associative;
  r.style = h.style;
  // Cleaning works on a copy of `raw`, so this must come before the move below.
  r.fill_polygons = clean_hatch_loops(raw, h.style);
  r.raw_polygons = std::move(raw);
  return r;
}

std::vector<Polygon> hatch_fill_loops(const doc::Hatch& hatch, double tolerance) {
  return clean_hatch_loops(flatten_hatch_loops(hatch.loops, tolerance), hatch.style);
}

void charge_hatch_budget(PreparedHatch& record, std::uint64_t values) {
  if (!record.budget) return;
  std::uint64_t& b = *record.budget;
  // An unsigned sum smaller than b has wrapped, so it is replaced by the largest value.
  b = b + values < b ? std::numeric_limits<std::uint64_t>::max() : b + values;
}

const std::vector<Vec2>& hatch_fill_triangles(PreparedHatch& record) {
  if (!record.fill_triangles) {
    record.fill_triangles = triangulate_rings(record.fill_polygons);
    // Each point counts as two values, so a triangle's 6 points charge 12. Later calls reuse the
    // stored triangles and charge nothing.
    charge_hatch_budget(record, 2 * record.fill_triangles->size());
  }
  return *record.fill_triangles;
}

}  // namespace quodra::render
