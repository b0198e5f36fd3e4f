// The box tests of text selection: even-odd containment and edge crossings.
#include "engine/pick/text_box_hits.h"

#include "geom/curve_geometry.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Even-odd: an edge counts when exactly one end lies above the point and the point lies
// left of the edge at its height.
bool inside_ring(std::span<const Vec2> ring, Vec2 p) {
  const std::size_t n = ring.size();
  bool in = false;
  // `j` trails `i` by one and starts at the last vertex, so the closing edge is included. An empty
  // ring never enters the loop and holds nothing.
  for (std::size_t i = 0, j = n == 0 ? 0 : n - 1; i < n; j = i++) {
    const Vec2 a = ring[i], b = ring[j];
    // The first condition also rules out a.y == b.y, so the division is never by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

bool box_edge_crosses(const TextBox& box, const BoxSegment& s) {
  for (std::size_t k = 0; k < 4; ++k)
    if (geom::segments_cross(box[k], box[(k + 1) % 4], s[0], s[1])) return true;
  return false;
}

bool box_edges_cross_ring(const TextBox& box, std::span<const Vec2> ring) {
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i)
    if (box_edge_crosses(box, {ring[i], ring[(i + 1) % n]})) return true;
  return false;
}

}  // namespace

bool text_box_edges_cross(const TextBox& box, std::span<const BoxSegment> segments) {
  for (std::size_t k = 0; k < 4; ++k)
    for (const BoxSegment& s : segments)
      if (geom::segments_cross(box[k], box[(k + 1) % 4], s[0], s[1])) return true;
  return false;
}

bool text_box_touches_rect(const TextBox& box, Vec2 min, Vec2 max) {
  for (Vec2 c : box)
    if (c.x >= min.x && c.x <= max.x && c.y >= min.y && c.y <= max.y) return true;
  // A rectangle wholly inside the box has none of the box's corners in it, hence the test the
  // other way round. The edge test then catches a rectangle that passes right through, with no
  // corner of either inside the other.
  const std::array<Vec2, 4> rect{min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}};
  for (Vec2 c : rect)
    if (inside_ring(box, c)) return true;
  return box_edges_cross_ring(box, rect);
}

bool text_box_inside_polygon(const TextBox& box, std::span<const Vec2> polygon) {
  if (polygon.size() <= 2) return false;
  for (Vec2 c : box)
    if (!inside_ring(polygon, c)) return false;
  // Corners alone do not prove containment: a notch in a concave polygon can cut into the box
  // between them.
  return !box_edges_cross_ring(box, polygon);
}

bool text_box_touches_polygon(const TextBox& box, std::span<const Vec2> polygon) {
  // Fewer than three vertices enclose no area, but such a vertex or segment can still lie in the
  // box, so the later tests run for any size.
  if (polygon.size() >= 3)
    for (Vec2 c : box)
      if (inside_ring(polygon, c)) return true;
  for (Vec2 v : polygon)
    if (inside_ring(box, v)) return true;
  return box_edges_cross_ring(box, polygon);
}

bool text_box_touches_segment(const TextBox& box, const BoxSegment& segment) {
  // A segment wholly inside the box crosses no edge, so its ends are tested first.
  if (inside_ring(box, segment[0]) || inside_ring(box, segment[1])) return true;
  return text_box_edges_cross(box, std::span(&segment, 1));
}

}  // namespace quodra::engine
