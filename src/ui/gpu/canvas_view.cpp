// Drawing points to window pixels and back, with the view's twist.
#include "ui/gpu/canvas_view.h"

#include <imgui.h>

#include <cmath>
#include <limits>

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

std::array<std::array<float, 2>, 2> infinite_line_segment(const ViewTransform& view, const PixelRect& rect,
                                                          geom::Vec2 base, geom::Vec2 dir, bool ray) {
  const geom::Extents v = visible_world_rect(view, rect);
  geom::Vec2 centre{0, 0};
  double reach = 0;
  if (!v.is_empty()) {
    centre = geom::point_midpoint(v.min, v.max);
    reach = 2 * (geom::bbox_width(v) + geom::bbox_height(v));
    if (!std::isfinite(reach)) reach = std::numeric_limits<double>::max();
  }
  // Reaching past the view from the base, however far away it lies: the ends are
  // mapped in double and only then rounded. One end lies near the view whenever the
  // line crosses it, so the rounding of the far one barely turns the line.
  double length = std::hypot(base.x - centre.x, base.y - centre.y) + reach;
  if (!std::isfinite(length)) length = std::numeric_limits<double>::max();
  const geom::Vec2 end{base.x + dir.x * length, base.y + dir.y * length};
  const geom::Vec2 start = ray ? base : geom::Vec2{base.x - dir.x * length, base.y - dir.y * length};
  return {world_to_window(view, rect, start), world_to_window(view, rect, end)};
}

void add_window_line(ImDrawList& draw_list, std::array<float, 2> a, std::array<float, 2> b, std::uint32_t colour,
                     float width) {
  draw_list.AddLine({a[0] - 0.5f, a[1] - 0.5f}, {b[0] - 0.5f, b[1] - 0.5f}, colour, width);
}

}  // namespace quodra::ui::gpu
