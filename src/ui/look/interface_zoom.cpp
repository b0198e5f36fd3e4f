/*
 * Holds a zoom factor for each thread and converts a frame's display from window pixels to points.
 * apply_interface_scale checks and stores the factor, while zoom_toolkit_frame takes one as an
 * argument and rewrites the ImGuiIO through zoomed_display. It divides in place, so it must run
 * once per frame on values the backend has just filled.
 */
#include "ui/look/interface_zoom.h"

#include <imgui.h>

#include <cmath>

namespace quodra::ui {
namespace {

thread_local float t_zoom = 1.0f;

// Both ends are allowed: 0.5 and 3 are kept, while 3.1 or NaN becomes 1.
float checked_zoom(float scale) { return std::isfinite(scale) && scale >= 0.5f && scale <= 3.0f ? scale : 1.0f; }

}  // namespace

float interface_zoom() { return t_zoom; }

bool apply_interface_scale(std::optional<float>& applied_zoom, float scale) {
  const float zoom = checked_zoom(scale);
  // Compares with the caller's record, not t_zoom, so an empty record gives true even if the
  // thread already has this factor.
  if (applied_zoom && *applied_zoom == zoom) return false;
  t_zoom = zoom;
  applied_zoom = zoom;
  return true;
}

ToolkitDisplay zoomed_display(float width, float height, float pixel_scale_x, float pixel_scale_y,
                              std::optional<float> mouse_x, std::optional<float> mouse_y, float zoom) {
  ToolkitDisplay d;
  d.width = width / zoom, d.height = height / zoom;
  d.framebuffer_scale_x = pixel_scale_x * zoom, d.framebuffer_scale_y = pixel_scale_y * zoom;
  if (mouse_x && mouse_y) d.mouse_x = *mouse_x / zoom, d.mouse_y = *mouse_y / zoom;
  return d;
}

void zoom_toolkit_frame(ImGuiIO& io, float zoom) {
  // A minimized window has no size, and its backend keeps the last frame's (zoomed)
  // framebuffer scale: zooming that again would compound it frame after frame.
  if (zoom == 1.0f || !(io.DisplaySize.x > 0 && io.DisplaySize.y > 0)) return;
  const bool mouse = ImGui::IsMousePosValid(&io.MousePos);
  const ToolkitDisplay d =
      zoomed_display(io.DisplaySize.x, io.DisplaySize.y, io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y,
                     mouse ? std::optional(io.MousePos.x) : std::nullopt,
                     mouse ? std::optional(io.MousePos.y) : std::nullopt, zoom);
  io.DisplaySize = ImVec2(d.width, d.height);
  io.DisplayFramebufferScale = ImVec2(d.framebuffer_scale_x, d.framebuffer_scale_y);
  if (d.mouse_x) io.MousePos = ImVec2(*d.mouse_x, *d.mouse_y);
}

void scale_style_tolerances(float device_pixels_per_point) {
  if (!(device_pixels_per_point > 0) || !std::isfinite(device_pixels_per_point)) return;
  // Dividing fresh defaults keeps repeated calls from compounding: two calls with 2 leave half the
  // default, not a quarter.
  const ImGuiStyle defaults;
  ImGuiStyle& style = ImGui::GetStyle();
  style.CircleTessellationMaxError = defaults.CircleTessellationMaxError / device_pixels_per_point;
  style.CurveTessellationTol = defaults.CurveTessellationTol / device_pixels_per_point;
}

}  // namespace quodra::ui
