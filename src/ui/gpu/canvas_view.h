// The view the canvas shows: where drawing points land in the window. Shared by the
// GPU renderer and the interface-painter road.
#pragma once

#include <array>
#include <cstdint>

#include "geom/types.h"

struct ImDrawList;

namespace quodra::ui::gpu {

/// A rectangle in window pixels (the interface's coordinates, y down; the framebuffer
/// may have several device pixels per window pixel).
struct PixelRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
};

/// World to window: the drawing point at the centre of `rect`, window pixels per
/// drawing unit and the twist (radians; not finite counts as 0). Drawing y grows up.
struct ViewTransform {
  double center_x = 0, center_y = 0;
  double scale = 1;
  double twist = 0;
};

/// A drawing point in window pixels.
std::array<double, 2> world_to_window_exact(const ViewTransform& view, const PixelRect& rect, geom::Vec2 p);
/// The same, rounded to float.
std::array<float, 2> world_to_window(const ViewTransform& view, const PixelRect& rect, geom::Vec2 p);
/// The axis-aligned drawing rectangle the view's rectangle shows (with a twist, the box
/// of its four corners); empty when nothing finite results.
geom::Extents visible_world_rect(const ViewTransform& view, const PixelRect& rect);
/// The window segment that shows an infinite line (or a ray from `base`) across the
/// view: it runs from `base` (a ray) or as far behind it as ahead, past every edge of
/// the view. Not clipped: its ends may lie far outside the window.
std::array<std::array<float, 2>, 2> infinite_line_segment(const ViewTransform& view, const PixelRect& rect,
                                                          geom::Vec2 base, geom::Vec2 direction, bool ray);

/// A line segment of the interface painter between two window points. ImGui takes a
/// line's coordinates as pixel indices (it adds half a pixel to reach their centres),
/// while ours run continuously with pixel k spanning [k, k + 1).
void add_window_line(ImDrawList& draw_list, std::array<float, 2> a, std::array<float, 2> b, std::uint32_t colour,
                     float width);

}  // namespace quodra::ui::gpu
