#include "ui/docking/floating_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "dock/drop_zones.h"
#include "dock/handle_geometry.h"
#include "ui/docking/dock_columns.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

FloatingWindowResponse show_floating_window(const FloatingWindowSpec& record, const dock::DockStyle& style,
                                            const FloatingContents& contents) {
  FloatingWindowResponse out;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const dock::ScreenRect bounds = record.bounds.value_or(dock::ScreenRect{0, 0, display.x, display.y});
  const dock::ScreenRect r = dock::fit_rect_in_bounds(record.rect, bounds);
  out.rect = r;
  // A window whose rectangle is still no rectangle (the bounds could not place it) is not shown.
  if (!dock::usable_rect(r)) return out;

  // A factor that is no number leaves the opacity as it is.
  const DockAlpha faded(std::isfinite(record.opacity) ? std::clamp(record.opacity, 0.0f, 1.0f) : 1.0f);
  ImGui::SetNextWindowPos(v2(r.min_x, r.min_y));
  ImGui::SetNextWindowSize(v2(r.width(), r.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
  // The frame paints its own background and border: the toolkit's border would cut the
  // outermost point, where the edges resize.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // The toolkit's window is the window's rectangle exactly, however small, so that it
  // takes the pointer nowhere beside it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, v2(1, 1));
  constexpr ImGuiWindowFlags window_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse |
                                            ImGuiWindowFlags_NoBackground;
  out.shown = gui::Begin(record.id.c_str(), nullptr, window_flags);
  ImGui::PopStyleVar(3);
  if (record.raise) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  if (out.shown) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), dock_color(style.window_fill));
    // In this toolkit the item laid first takes the pointer where items overlap, so the
    // handles are laid before the contents; the grip they show is painted last, on top.
    if (record.resizable && record.resize.drag)
      out.resized = resize_handles(record.resize.id, record.resize.label, record.resize.smallest, record.resize.largest, r,
                                   bounds, *record.resize.drag, record.resize.enabled, record.resize.cancel);
    out.contents = r;
    if (record.resizable) out.contents.min_y = std::min(r.min_y + kFloatingResizeStrip, r.max_y);
    contents(draw, out.contents);
    // The border lies outside the window, so that it covers none of the contents.
    const float w = style.window_stroke.width;
    if (w > 0) {
      const float half = w / 2;
      draw->PushClipRect(v2(r.min_x - w, r.min_y - w), v2(r.max_x + w, r.max_y + w), false);
      // The toolkit strokes a rectangle half a point inside the corners it is given.
      draw->AddRect(v2(r.min_x - half - 0.5f, r.min_y - half - 0.5f), v2(r.max_x + half + 0.5f, r.max_y + half + 0.5f),
                    dock_color(style.window_stroke.color), 0, 0, w);
      draw->PopClipRect();
    }
    if (out.resized && out.resized->grip) paint_resize_grip(draw, *out.resized->grip, style.further[0]);
  }
  ImGui::End();
  return out;
}

}  // namespace

FloatingWindowResponse show_floating_group_window(const FloatingWindowSpec& record, const dock::DockStyle& style,
                                                  const FloatingContents& contents) {
  return show_floating_window(record, style, contents);
}

FloatingWindowResponse show_floating_tab_header_window(const FloatingWindowSpec& record, const dock::DockStyle& style,
                                                       const FloatingContents& header) {
  return show_floating_window(record, style, header);
}

}  // namespace quodra::ui
