#include "engine/curves/segment_checks.h"

#include <cmath>

#include "geom/bulge.h"

namespace quodra::engine {

namespace {

geom::Vec2 walk_start(const geom::Segment& s) { return geom::segment_point_at(s, 0); }
geom::Vec2 walk_end(const geom::Segment& s) { return geom::segment_point_at(s, 1); }

}  // namespace

SegmentJoin segments_join(const geom::Segment& a, const geom::Segment& b) {
  const double d = std::hypot(walk_start(a).x - walk_end(b).x, walk_start(a).y - walk_end(b).y);
  return {d <= 1e-6, d};
}

NearerEnd point_nearer_walk_end(const geom::Segment& segment, geom::Vec2 point) {
  const geom::Vec2 s = walk_start(segment) - point, e = walk_end(segment) - point;
  const double to_start = std::hypot(s.x, s.y);
  return {to_start >= std::hypot(e.x, e.y), to_start};
}

LengthAndUnit unit_direction(geom::Vec2 a, geom::Vec2 b) {
  const geom::Vec2 v = b - a;
  const double length = std::hypot(v.x, v.y);
  return {length, length > 1e-9 ? v * (1 / length) : geom::Vec2{0, 0}};
}

bool any_direction_parallel(geom::Vec2 a, geom::Vec2 b, std::span<const geom::Vec2> vectors) {
  const geom::Vec2 u = unit_direction(a, b).unit;
  for (const geom::Vec2& v : vectors)
    if (std::abs(u.y * v.x - u.x * v.y) <= 1e-9) return true;
  return false;
}

void reverse_segment_path(std::span<const geom::Segment> segments, std::vector<geom::Segment>& out) {
  out.reserve(out.size() + segments.size());
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    geom::Segment s = *it;
    if (auto* l = std::get_if<geom::LineGeom>(&s)) std::swap(l->start, l->end);
    else std::get<geom::ArcSegment>(s).ccw = !std::get<geom::ArcSegment>(s).ccw;
    out.push_back(std::move(s));
  }
}

}  // namespace quodra::engine
