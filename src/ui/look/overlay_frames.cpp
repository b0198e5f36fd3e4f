// Overlay bar, notice and popup frames over the canvas.
#include "ui/look/overlay_frames.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                           ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;

Rgba faded_by(Rgba c, float opacity) {
  c.a = static_cast<std::uint8_t>(std::lround(std::clamp(float(c.a) * opacity, 0.0f, 255.0f)));
  return c;
}

// Begins the area, runs the content inside its frame and ends it.
OverlayResponse framed_area(const OverlayPlacement& at, const OverlayFrameStyle& frame, const Rgba* border,
                            const Rgba* fill, bool disabled, const std::function<void()>& content) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float opacity = disabled ? disabled_opacity(1.0f, style.DisabledAlpha) : 1.0f;
  ImGui::SetNextWindowPos({at.x, at.y}, ImGuiCond_Always, {at.pivot_x, at.pivot_y});
  // The toolkit pads left and right alike, and top and bottom alike, as both frames do.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {frame.margin_left, frame.margin_top});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.border);
  // The frames drawn here fit their content however small it is: the toolkit's smallest
  // window would add to the margin below a one-row bar.
  const bool own_frame = fill != nullptr;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, own_frame ? ImVec2{1, 1} : style.WindowMinSize);
  int colours = 0;
  if (fill) ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(faded_by(*fill, opacity))), ++colours;
  if (border) ImGui::PushStyleColor(ImGuiCol_Border, packed(faded_by(*border, opacity))), ++colours;
  const std::string id(at.id);
  OverlayResponse response;
  if (gui::Begin(id.c_str(), nullptr, kOverlayFlags)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (disabled) {
      // The toolkit multiplies the painter's opacity by the disabled alpha as it is; the
      // content gets the product held to 0..1, and the opacity as it was for an alpha
      // that is not a number.
      const float painter = ImGui::GetStyle().Alpha;
      const float held = disabled_opacity(painter, style.DisabledAlpha);
      ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, painter > 0 ? held / painter : 0.0f);
      ImGui::BeginDisabled();
    }
    content();
    if (disabled) {
      ImGui::EndDisabled();
      ImGui::PopStyleVar();
    }
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    response = {pos.x, pos.y, pos.x + size.x, pos.y + size.y, ImGui::IsWindowHovered()};
  }
  ImGui::End();
  ImGui::PopStyleColor(colours);
  ImGui::PopStyleVar(4);
  return response;
}

}  // namespace

OverlayFrameStyle overlay_frame_style(OverlayFrameKind kind) {
  if (kind == OverlayFrameKind::Notice) return {18, 18, 12, 12, 6, 1};
  return {6, 6, 6, 6, 4, 1};
}

float disabled_opacity(float opacity, float disabled_alpha) {
  if (!std::isfinite(disabled_alpha)) return opacity;
  return std::clamp(opacity * disabled_alpha, 0.0f, 1.0f);
}

OverlayResponse show_overlay_bar_area(const OverlayPlacement& at, const Rgba& border, const Rgba& fill, bool disabled,
                                      const std::function<void()>& content) {
  return framed_area(at, overlay_frame_style(OverlayFrameKind::Bar), &border, &fill, disabled, content);
}

OverlayResponse show_notice_area(const OverlayPlacement& at, const Rgba& border, const Rgba& fill,
                                 const std::function<void()>& content) {
  return framed_area(at, overlay_frame_style(OverlayFrameKind::Notice), &border, &fill, false, content);
}

OverlayResponse show_popup_framed_area(const OverlayPlacement& at, const std::function<void()>& content) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const OverlayFrameStyle frame{style.WindowPadding.x, style.WindowPadding.x, style.WindowPadding.y,
                                style.WindowPadding.y, style.PopupRounding, style.PopupBorderSize};
  return framed_area(at, frame, nullptr, nullptr, false, content);
}

}  // namespace quodra::ui
