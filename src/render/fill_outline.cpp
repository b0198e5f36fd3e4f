// Edges are matched by their exact bit patterns in hash tables, so the work stays
// linear in the number of triangles; boundary segments are then sorted and chained end
// to end through a point index.
#include "render/fill_outline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace quodra::render {

using geom::Vec2;

namespace {

// Keys compare these patterns, not values, so points match only when identical to the bit. The
// patterns of -0 and +0 differ, which is why fill_outline_loops normalises zeros before it makes a
// key.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A total order of reals: negative values have their low 63 bits inverted, then the
// patterns compare as signed integers.
std::int64_t order_key(double v) {
  const auto b = std::bit_cast<std::int64_t>(v);
  // Without the inversion -2 would sort after -1, since its larger magnitude has the larger
  // pattern.
  return b < 0 ? b ^ std::int64_t{0x7FFFFFFFFFFFFFFF} : b;
}
bool real_less(double a, double b) { return order_key(a) < order_key(b); }

struct Segment {
  Vec2 a, b;
};

bool point_less(Vec2 p, Vec2 q) {
  return std::tuple(order_key(p.x), order_key(p.y)) < std::tuple(order_key(q.x), order_key(q.y));
}

struct EdgeHash {
  std::size_t operator()(const std::array<std::uint64_t, 4>& k) const noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Multiplying carries bits only upwards, and short values such as 1.0 have all their low bits
    // zero; the shift brings the high bits back down for the next round.
    for (std::uint64_t v : k) h = (h ^ v) * 0x100000001b3ull, h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
};
struct PointHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const noexcept {
    return static_cast<std::size_t>(k.first * 0x9E3779B97F4A7C15ull ^ (k.second + 0x632BE59BD9B4E019ull));
  }
};

std::pair<std::uint64_t, std::uint64_t> point_bits(Vec2 p) { return {bits(p.x), bits(p.y)}; }

std::vector<std::vector<Vec2>> bounding_rectangle(std::span<const Vec2> vertices) {
  geom::Extents e;
  for (const Vec2 p : vertices)
    if (geom::is_finite(p)) e.add(p);
  if (e.is_empty()) return {};
  return {{e.min, {e.max.x, e.min.y}, e.max, {e.min.x, e.max.y}, e.min}};
}

// Pieces of one horizontal line covered an odd number of times, touching ones merged.
void horizontal_boundary(double y, std::vector<std::pair<double, double>>& intervals, std::vector<Segment>& out) {
  std::vector<double> xs;
  xs.reserve(intervals.size() * 2);
  for (const auto& [lo, hi] : intervals) xs.insert(xs.end(), {lo, hi});
  std::sort(xs.begin(), xs.end(), real_less);
  xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return bits(a) == bits(b); }), xs.end());
  // Each entry is the change in coverage at that x. For 0..2 and 1..3 the entries are +1, +1, -1,
  // -1 and the running sums 1, 2, 1, so 0..1 and 2..3 are kept and 1..2 cancels.
  std::vector<int> counter(xs.size(), 0);
  auto at = [&](double x) {
    return static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), x, real_less) - xs.begin());
  };
  for (const auto& [lo, hi] : intervals) {
    ++counter[at(lo)];
    --counter[at(hi)];
  }
  // Only the lowest bit is read, so wrapping at 256 does no harm.
  std::uint8_t sum = 0;
  // Merging must not reach back into segments that were in the output before this line's own.
  const std::size_t first = out.size();
  for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
    sum = static_cast<std::uint8_t>(sum + counter[k]);
    if ((sum & 1) == 0) continue;
    if (out.size() > first && bits(out.back().b.x) == bits(xs[k])) out.back().b.x = xs[k + 1];
    else out.push_back({{xs[k], y}, {xs[k + 1], y}});
  }
}

}  // namespace

std::vector<std::vector<Vec2>> fill_outline_loops(std::span<const Vec2> vertices) {
  if (vertices.size() > kMaxOutlineVertices) return bounding_rectangle(vertices);
  // Eight vertices give two triangles; the last two are ignored.
  const std::size_t n = vertices.size() / 3 * 3;
  std::unordered_map<std::array<std::uint64_t, 4>, std::uint32_t, EdgeHash> edges;
  std::unordered_map<std::uint64_t, std::vector<std::pair<double, double>>> horizontal;
  for (std::size_t t = 0; t < n; t += 3)
    for (int k = 0; k < 3; ++k) {
      // Adding +0 makes -0 and +0 one value.
      Vec2 a = vertices[t + k], b = vertices[t + (k + 1) % 3];
      a = {a.x + 0.0, a.y + 0.0};
      b = {b.x + 0.0, b.y + 0.0};
      // Edges are dropped singly: a triangle with one NaN corner still gives the edge between its
      // other two.
      if (!geom::is_finite(a) || !geom::is_finite(b)) continue;
      if (bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y)) continue;
      if (bits(a.y) == bits(b.y)) {
        horizontal[bits(a.y)].emplace_back(std::min(a.x, b.x), std::max(a.x, b.x));
        continue;
      }
      // Both directions of an edge must give the same key. Any fixed order will do here, so raw
      // patterns are compared; the geometric order comes later.
      const bool swap = bits(a.x) != bits(b.x) ? bits(b.x) < bits(a.x) : bits(b.y) < bits(a.y);
      if (swap) std::swap(a, b);
      ++edges[{bits(a.x), bits(a.y), bits(b.x), bits(b.y)}];
    }

  std::vector<Segment> segments;
  for (const auto& [k, count] : edges)
    if (count & 1)
      segments.push_back({{std::bit_cast<double>(k[0]), std::bit_cast<double>(k[1])},
                          {std::bit_cast<double>(k[2]), std::bit_cast<double>(k[3])}});
  for (auto& [y, intervals] : horizontal) horizontal_boundary(std::bit_cast<double>(y), intervals, segments);

  for (Segment& s : segments)
    if (point_less(s.b, s.a)) std::swap(s.a, s.b);
  // The hash tables yield segments in no fixed order; sorting makes the chains the same for the
  // same input. No segment may move after this, because at_point holds indices.
  std::sort(segments.begin(), segments.end(), [](const Segment& p, const Segment& q) {
    return std::tuple(order_key(p.a.x), order_key(p.a.y), order_key(p.b.x), order_key(p.b.y)) <
           std::tuple(order_key(q.a.x), order_key(q.a.y), order_key(q.b.x), order_key(q.b.y));
  });
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>, PointHash> at_point;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    at_point[point_bits(segments[i].a)].push_back(i);
    at_point[point_bits(segments[i].b)].push_back(i);
  }

  std::vector<std::vector<Vec2>> chains;
  std::vector<bool> used(segments.size(), false);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<Vec2> chain{segments[i].a, segments[i].b};
    // The chain grows only at its tail, until no unused segment meets it. The unit square starts
    // at (0,0)-(0,1) and runs through (1,1) and (1,0) back to (0,0).
    for (;;) {
      const auto& list = at_point[point_bits(chain.back())];
      // Indices were added in ascending order, so where several segments meet the first in sorted
      // order is taken.
      const auto next = std::find_if(list.begin(), list.end(), [&](std::size_t j) { return !used[j]; });
      if (next == list.end()) break;
      used[*next] = true;
      const Segment& s = segments[*next];
      // Segments are stored left to right but may be entered from either end, so the end that is
      // not the tail is added.
      chain.push_back(point_bits(chain.back()) != point_bits(s.a) ? s.a : s.b);
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

}  // namespace quodra::render
