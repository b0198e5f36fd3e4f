// Boundary self-crossing: sides sorted by their left edge, an active list of the sides
// still in reach, and orientation tests with a relative dead zone so that touching or
// overlapping sides are not reported.
#include "engine/curves/boundary_crossing.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

struct Side {
  Vec2 a, b, min, max;
};

// +1 or −1 when the point lies clearly on one side of the line, 0 inside the dead zone.
int side_sign(Vec2 origin, Vec2 dir, Vec2 p) {
  const Vec2 off = p - origin;
  const double d = geom::cross(dir, off);
  const double bound = geom::length(dir) * 1e-10 * geom::length(off);
  return d > bound ? 1 : d < -bound ? -1 : 0;
}

bool straddles(Vec2 origin, Vec2 dir, Vec2 p, Vec2 q) {
  const int s1 = side_sign(origin, dir, p), s2 = side_sign(origin, dir, q);
  return s1 * s2 == -1;
}

// Where the infinite lines through the two sides meet; the first side's start when
// they are parallel.
Vec2 line_intersection_or_start(const Side& A, const Side& B) {
  const Vec2 d = A.b - A.a, e = B.b - B.a;
  const double t = ((B.a.x - A.a.x) * e.y - (B.a.y - A.a.y) * e.x) / (e.y * d.x - e.x * d.y);
  return std::isfinite(t) ? Vec2{A.a.x + t * d.x, A.a.y + t * d.y} : A.a;
}

}  // namespace

std::expected<void, CommandError> check_boundary_self_crossing(doc::Handle object, std::span<const Vec2> points,
                                                               std::uint64_t& crossing_budget) {
  const std::size_t n = points.size();
  if (n < 4 || n > 2000) return {};
  const Vec2 o = points[0];
  std::vector<Side> sides(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = points[i] - o, b = points[(i + 1) % n] - o;
    sides[i] = {a, b, {std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
    return std::strong_order(sides[l].min.x, sides[r].min.x) < 0;
  });

  std::vector<std::size_t> active;
  for (std::size_t c : order) {
    const Side& C = sides[c];
    std::erase_if(active, [&](std::size_t s) { return sides[s].max.x < C.min.x; });
    for (std::size_t s : active) {
      if (crossing_budget == 0)
        return std::unexpected(CommandError::message(
            "The boundaries have too many sides to check that none crosses itself: select fewer at a time."));
      --crossing_budget;
      const std::size_t gap = c > s ? c - s : s - c;
      if (gap == 1 || gap == n - 1) continue;
      const Side& S = sides[s];
      if (C.min.y > S.max.y || S.min.y > C.max.y) continue;
      if (!straddles(C.a, C.b - C.a, S.a, S.b) || !straddles(S.a, S.b - S.a, C.a, C.b)) continue;
      const std::vector<Vec2> hits =
          geom::segment_intersections(geom::LineGeom{C.a, C.b}, geom::LineGeom{S.a, S.b}, false);
      const Vec2 at = hits.empty() ? line_intersection_or_start(C, S) : hits.front();
      return std::unexpected(CommandError::message(
          fmt::format("The boundary crosses itself near ({:.3f}, {:.3f}) (object {}): redraw it so its sides don't cross.",
                      at.x + o.x, at.y + o.y, doc::handle_hex(object))));
    }
    active.push_back(c);
  }
  return {};
}

}  // namespace quodra::engine
