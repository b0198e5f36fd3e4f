// Liang-Barsky for segments, Sutherland-Hodgman for triangles.
#include "render/clip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quodra::render {

namespace {

// Narrows the range t0 to t1 of the segment that lies inside, one side of the box at a time. From
// (-5, 5) to (15, 5) in a box from 0 to 10, the left side gives t0 = 5/20 and the right t1 =
// 15/20, so (0, 5) to (10, 5) remains. The end points are left untouched when it returns false.
bool clip_segment(Vec2& a, Vec2& b, const Extents& box) {
  if (!geom::is_finite(a) || !geom::is_finite(b)) return false;
  double t0 = 0, t1 = 1;
  Vec2 d = b - a;
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {a.x - box.min.x, box.max.x - a.x, a.y - box.min.y, box.max.y - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either wholly outside or not limited by it,
    // and dividing by zero is avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    // A negative p means the segment is coming in across this side, so the crossing can just raise
    // the start; otherwise it lowers the end.
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // Both ends are computed from the original a before it is overwritten.
  Vec2 a2 = a + d * t0, b2 = a + d * t1;
  a = a2;
  b = b2;
  return true;
}

// Cuts the closed ring by one side after another, each pass working on what the last one left; an
// empty ring ends it early.
std::vector<Vec2> clip_ring(std::vector<Vec2> ring, const Extents& box) {
  for (int edge = 0; edge < 4 && !ring.empty(); ++edge) {
    auto inside = [&](Vec2 p) {
      switch (edge) {
        case 0: return p.x >= box.min.x;
        case 1: return p.x <= box.max.x;
        case 2: return p.y >= box.min.y;
        default: return p.y <= box.max.y;
      }
    };
    // Called just for neighbours on different sides of the edge, so the divisor is not zero.
    auto cross = [&](Vec2 a, Vec2 b) {
      double t = edge == 0 ? (box.min.x - a.x) / (b.x - a.x)
                 : edge == 1 ? (box.max.x - a.x) / (b.x - a.x)
                 : edge == 2 ? (box.min.y - a.y) / (b.y - a.y)
                             : (box.max.y - a.y) / (b.y - a.y);
      return a + (b - a) * t;
    };
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      // The first point's predecessor is the last one, which closes the ring.
      Vec2 cur = ring[i], prev = ring[(i + ring.size() - 1) % ring.size()];
      if (inside(cur)) {
        if (!inside(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    ring = std::move(out);
  }
  return ring;
}

}  // namespace

std::vector<std::vector<Vec2>> clip_polyline_to_rect(const std::vector<Vec2>& points, const Extents& box) {
  std::vector<std::vector<Vec2>> pieces;
  if (box.is_empty()) return pieces;
  auto inside = [&](Vec2 p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
  };
  // An empty list also passes this test and gives no pieces, as does a single point inside. A NaN
  // coordinate fails it, and clip_segment then rejects the segments touching that point.
  if (std::all_of(points.begin(), points.end(), inside)) {
    if (points.size() >= 2) pieces.push_back(points);
    return pieces;
  }
  std::vector<Vec2> run;
  auto close_run = [&] {
    if (run.size() >= 2) pieces.push_back(std::move(run));
    // After the move the vector's content is unspecified, so it is cleared before reuse.
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 s = points[i - 1], e = points[i];
    if (!clip_segment(s, e, box)) {
      close_run();
      continue;
    }
    if (!run.empty() && geom::length(run.back() - s) > 1e-12) close_run();
    if (run.empty()) run.push_back(s);
    run.push_back(e);
    // A segment that leaves the box ends its piece, even when the next one comes
    // back in through the same point.
    if (geom::length(e - points[i]) > 1e-12) close_run();
  }
  close_run();
  return pieces;
}

std::vector<Vec2> clip_triangles_to_rect(const std::vector<Vec2>& triangles, const Extents& box) {
  std::vector<Vec2> out;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    std::vector<Vec2> ring{triangles[i], triangles[i + 1], triangles[i + 2]};
    if (!geom::is_finite(ring[0]) || !geom::is_finite(ring[1]) || !geom::is_finite(ring[2])) continue;
    ring = clip_ring(std::move(ring), box);
    // A triangle cut by a box stays convex, so a fan from its first point covers it: five corners
    // give three triangles, fewer than three give none.
    for (std::size_t k = 1; k + 1 < ring.size(); ++k) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
  }
  return out;
}

std::optional<std::pair<Vec2, Vec2>> clip_infinite_line(Vec2 base, Vec2 dir, PrimitiveKind kind, const Extents& box) {
  if (box.is_empty() || !geom::is_finite(base) || !geom::is_finite(dir) || (dir.x == 0 && dir.y == 0))
    return std::nullopt;
  auto side = [](double lo, double hi) {
    const double d = hi - lo;
    return std::isinf(d) ? std::numeric_limits<double>::max() : d;
  };
  // Halving before adding keeps the sum from overflowing for huge boxes.
  const Vec2 centre{box.min.x / 2 + box.max.x / 2, box.min.y / 2 + box.max.y / 2};
  // Counted in lengths of dir and long enough to pass the box from wherever base lies. With a box
  // from 0 to 10, base (-90, 5) and dir (2, 0), it is 2 * (10 + 10 + 95) / 2 = 115, which ends at
  // x = 140.
  const double reach = 2 * (side(box.min.x, box.max.x) + side(box.min.y, box.max.y) + geom::length(base - centre)) /
                       std::max(geom::length(dir), 1e-300);
  // A ray starts at its base, while other kinds also run backwards.
  Vec2 a = base + dir * (kind == PrimitiveKind::Ray ? 0.0 : -reach), b = base + dir * reach;
  if (!clip_segment(a, b, box)) return std::nullopt;
  return std::pair{a, b};
}

}  // namespace quodra::render
