/*
 * Answers small yes-or-no and naming questions without changing the drawing. A pick area is tested
 * by the shape it holds: a quadrilateral by ray parity and then by distance to its edges, a box by
 * plain bounds. The name functions compare without regard to ASCII case but return the caller's
 * own spelling.
 */
#include "engine/pick/command_queries.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing.h"

namespace quodra::engine {

namespace {

double distance_to_segment(geom::Vec2 p, geom::Vec2 a, geom::Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = 0;
  // A segment of length 1e-9 or less counts as its start point, which avoids dividing by almost
  // nothing. The clamp keeps the nearest point between the ends.
  if (len2 > 1e-18) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool in_quad(const PickQuad& q, geom::Vec2 p, double tol) {
  bool inside = false;
  for (std::size_t i = 0, j = 3; i < 4; j = i++) {
    const geom::Vec2 a = q.corners[i], b = q.corners[j];
    // The strict comparison on both ends counts a shared corner once and skips horizontal edges,
    // so the division never sees equal y values.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  if (inside) return true;
  for (std::size_t i = 0; i < 4; ++i)
    if (distance_to_segment(p, q.corners[i], q.corners[(i + 1) % 4]) <= tol) return true;
  return false;
}

bool in_box(PickBox b, geom::Vec2 p, double tol) {
  if (b.min.x <= b.max.x && b.min.y <= b.max.y) {
    b.min = {b.min.x - tol, b.min.y - tol};
    b.max = {b.max.x + tol, b.max.y + tol};
  }
  return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y;
}

}  // namespace

bool point_in_pick_area(const PickArea& area, double x, double y, double tol) {
  if (const auto* q = std::get_if<PickQuad>(&area)) return in_quad(*q, {x, y}, tol);
  return in_box(std::get<PickBox>(area), {x, y}, tol);
}

std::optional<std::string> free_name_candidate(const std::unordered_set<std::string>& taken, std::string_view base,
                                               std::uint64_t number) {
  std::string name = std::string(base) + std::to_string(number);
  if (taken.contains(base::ascii_to_lower(name))) return std::nullopt;
  return name;
}

std::optional<std::string> layout_name_if_exists(const doc::Drawing& drawing, const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  for (const doc::DrawingLayout& l : drawing.layouts)
    if (base::ascii_iequal(l.name, *name)) return name;
  return std::nullopt;
}

}  // namespace quodra::engine
