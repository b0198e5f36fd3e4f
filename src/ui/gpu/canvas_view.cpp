// Drawing points to window pixels and back, with the view's twist.
#include "ui/gpu/canvas_view.h"

#include <imgui.h>

#include <cmath>
#include <limits>
#include <utility>

namespace quodra::ui::gpu {

namespace {

double view_twist(const ViewTransform& v) { return std::isfinite(v.twist) ? v.twist : 0.0; }

}  // namespace

std::array<double, 2> world_to_window_exact(const ViewTransform& view, const PixelRect& rect, geom::Vec2 p) {
  double dx = p.x - view.center_x, dy = p.y - view.center_y;
  if (const double t = view_twist(view); t != 0) {
    const double c = std::cos(t), s = std::sin(t);
    const double rx = dx * c - dy * s, ry = dx * s + dy * c;
    dx = rx, dy = ry;
  }
  const double cx = (double{rect.min_x} + rect.max_x) / 2, cy = (double{rect.min_y} + rect.max_y) / 2;
  return {cx + dx * view.scale, cy - dy * view.scale};
}

std::array<float, 2> world_to_window(const ViewTransform& view, const PixelRect& rect, geom::Vec2 p) {
  const auto q = world_to_window_exact(view, rect, p);
  return {static_cast<float>(q[0]), static_cast<float>(q[1])};
}

geom::Extents visible_world_rect(const ViewTransform& view, const PixelRect& rect) {
  const double cx = (double{rect.min_x} + rect.max_x) / 2, cy = (double{rect.min_y} + rect.max_y) / 2;
  const double t = view_twist(view), c = std::cos(-t), s = std::sin(-t);
  geom::Extents out;
  const double xs[2] = {rect.min_x, rect.max_x}, ys[2] = {rect.min_y, rect.max_y};
  for (double x : xs)
    for (double y : ys) {
      const double dx = (x - cx) / view.scale, dy = (cy - y) / view.scale;
      const geom::Vec2 d = t == 0 ? geom::Vec2{dx, dy} : geom::Vec2{dx * c - dy * s, dx * s + dy * c};
      out.add({view.center_x + d.x, view.center_y + d.y});
    }
  return out;
}

std::optional<std::array<std::array<float, 2>, 2>> infinite_line_segment(const ViewTransform& view,
                                                                         const PixelRect& rect, geom::Vec2 base,
                                                                         geom::Vec2 dir, bool ray) {
  const geom::Extents v = visible_world_rect(view, rect);
  geom::Vec2 centre{0, 0};
  double reach = 0;
  if (!v.is_empty()) {
    centre = geom::point_midpoint(v.min, v.max);
    reach = 2 * (geom::bbox_width(v) + geom::bbox_height(v));
    if (!std::isfinite(reach)) reach = std::numeric_limits<double>::max();
  }
  double length = std::hypot(base.x - centre.x, base.y - centre.y) + reach;
  if (!std::isfinite(length)) length = std::numeric_limits<double>::max();
  const geom::Vec2 end{base.x + dir.x * length, base.y + dir.y * length};
  const geom::Vec2 start = ray ? base : geom::Vec2{base.x - dir.x * length, base.y - dir.y * length};
  // Clipped in double precision to the rectangle (grown by the line's reach): the ends
  // of a line through a far base point lie far outside it, and in float they would
  // no longer hold the line's direction.
  auto a = world_to_window_exact(view, rect, start), b = world_to_window_exact(view, rect, end);
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]))
    return std::nullopt;
  constexpr double kGrow = 2;
  const double lo[2] = {rect.min_x - kGrow, rect.min_y - kGrow}, hi[2] = {rect.max_x + kGrow, rect.max_y + kGrow};
  double t0 = 0, t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    const double d = b[axis] - a[axis];
    if (d == 0) {
      if (a[axis] < lo[axis] || a[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    double ta = (lo[axis] - a[axis]) / d, tb = (hi[axis] - a[axis]) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
  }
  if (t0 > t1) return std::nullopt;
  auto at = [&](double t) {
    return std::array<float, 2>{static_cast<float>(a[0] + (b[0] - a[0]) * t),
                                static_cast<float>(a[1] + (b[1] - a[1]) * t)};
  };
  return std::array{at(t0), at(t1)};
}

void add_window_line(ImDrawList& draw_list, std::array<float, 2> a, std::array<float, 2> b, std::uint32_t colour,
                     float width) {
  draw_list.AddLine({a[0] - 0.5f, a[1] - 0.5f}, {b[0] - 0.5f, b[1] - 0.5f}, colour, width);
}

}  // namespace quodra::ui::gpu
