// The zoom factor of the whole interface: the toolkit lays everything out in points and
// draws it at points × zoom window pixels, so text, bars, icons and the canvas grow
// together and stay sharp (fonts are rasterised for the device pixels, shapes are drawn
// at them). A zoom of 1 leaves every frame as it is without one.
#pragma once

#include <optional>

struct ImGuiIO;

namespace quodra::ui {

/// The zoom factor in force on this thread; 1 until one is applied.
float interface_zoom();

/// Makes `scale` the thread's zoom factor when it differs from `applied_zoom` (or none
/// was applied yet) and remembers it there; true when it did. A scale that is not a
/// finite number from 0.5 to 3 counts as 1.
bool apply_interface_scale(std::optional<float>& applied_zoom, float scale);

/// One frame's display as the toolkit sees it.
struct ToolkitDisplay {
  float width = 0, height = 0;          ///< points
  float framebuffer_scale_x = 1, framebuffer_scale_y = 1;  ///< device pixels a point
  std::optional<float> mouse_x, mouse_y;  ///< points; none when the pointer is not over the window
};

/// The display of a window `width` × `height` window pixels whose framebuffer has
/// `pixel_scale` device pixels a window pixel, with the pointer at window pixels.
ToolkitDisplay zoomed_display(float width, float height, float pixel_scale_x, float pixel_scale_y,
                              std::optional<float> mouse_x, std::optional<float> mouse_y, float zoom);

/// Applies the zoom to a frame whose platform backend filled the display size, the
/// framebuffer scale and the pointer in window pixels; call before the toolkit's new
/// frame. Does nothing at a zoom of 1, nor to a display without size (minimized).
void zoom_toolkit_frame(ImGuiIO& io, float zoom);

/// The tessellation tolerances the toolkit's styles use, in device pixels, at this many
/// device pixels a point: curves and circles keep their smoothness when zoomed.
void scale_style_tolerances(float device_pixels_per_point);

}  // namespace quodra::ui
