#include "ui/look/tool_buttons.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/icons/icon_canvas.h"
#include "ui/look/command_icons.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

// Palette entries of the buttons' looks.
constexpr std::size_t kToolSelectedFill = 11, kToolHoverFill = 13, kToolContent = 23, kToolFocus = 26;

bool last_item_enabled() { return (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0; }

// The tab of a window that last took the keyboard focus by a click, under this key of the
// window's storage.
ImGuiID clicked_focus_key() { return ImHashStr("icon_tab_click_focus"); }

// The toolkit gives the first control of a window that appears its focus by itself and
// hides focus marks until the keyboard moves the focus: the frame shows then, as the dock
// tabs' does, and on a tab that took the focus by a click, which the toolkit also hides.
bool last_item_shows_focus() {
  if (!ImGui::IsItemFocused()) return false;
  const ImGuiContext& g = *GImGui;
  return !g.NavDisableHighlight ||
         g.CurrentWindow->StateStorage.GetInt(clicked_focus_key()) == static_cast<int>(g.LastItemData.ID);
}

// An outline `width` wide drawn inside the rectangle: the toolkit strokes along the path,
// so the path runs half the width in from the edge.
void outline_inside(ImDrawList* list, const ImRect& r, Rgba colour, float rounding, float width) {
  const float h = width / 2;
  list->AddRect({r.Min.x + h, r.Min.y + h}, {r.Max.x - h, r.Max.y - h}, packed(straight_alpha(colour)),
                std::max(rounding - h, 0.0f), ImDrawFlags_None, width);
}

void paint_focus_frame(ImDrawList* list, const ImRect& item, float rounding, float width, Rgba colour) {
  const std::optional<dock::ScreenRect> frame = focus_frame_rect(item.Min.x, item.Min.y, item.Max.x, item.Max.y);
  if (!frame) return;
  width = std::min(width, std::min(frame->width(), frame->height()) / 2);
  if (width > 0 && colour.a > 0)
    outline_inside(list, ImRect(frame->min_x, frame->min_y, frame->max_x, frame->max_y), colour, rounding, width);
}

}  // namespace

IconButtonStyle tool_button_style(const Palette& palette) {
  IconButtonStyle s;
  s.normal.content = s.hovered.content = s.selected.content = palette[kToolContent];
  s.hovered.fill = icon_tint(palette[kToolHoverFill], 0.6f);
  s.selected.fill = palette[kToolSelectedFill];
  s.focus = palette[kToolFocus];
  return s;
}

bool icon_button_size_valid(float width, float height) {
  auto side_ok = [](float v) { return std::isfinite(v) && v > 0 && v <= kMaxIconButtonSide; };
  return side_ok(width) && side_ok(height);
}

std::optional<dock::ScreenRect> focus_frame_rect(float min_x, float min_y, float max_x, float max_y) {
  if (!(max_x - min_x > 4) || !(max_y - min_y > 4)) return std::nullopt;
  return dock::ScreenRect{min_x + 2, min_y + 2, max_x - 2, max_y - 2};
}

const IconButtonLook& icon_button_look(const IconButtonStyle& style, bool selected, bool held, bool hovered) {
  if (selected) return style.selected;
  if (style.pressed_enabled && held) return style.pressed;
  return hovered ? style.hovered : style.normal;
}

bool icon_button(const IconButton& b, const IconButtonStyle& style) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiID id = window->GetID(b.id_text.data(), b.id_text.data() + b.id_text.size());
  const ImVec2 pos = window->DC.CursorPos;
  if (!icon_button_size_valid(b.width, b.height)) {
    // No room and nothing to click: the toolkit still knows the item, so that what the
    // caller asks of the last item is about this one.
    ImGui::ItemSize(ImVec2(0, 0));
    ImGui::ItemAdd(ImRect(pos, pos), id);
    return false;
  }
  const ImRect bb(pos, {pos.x + b.width, pos.y + b.height});
  ImGui::ItemSize(bb);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  // A click does not take the keyboard focus: a toolbar button leaves it where it was.
  const bool clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_NoNavFocus);
  const bool disabled = !last_item_enabled();

  const IconButtonLook& look = icon_button_look(style, b.selected, held, hovered);
  const float smaller = std::min(b.width, b.height);
  const float outline = std::isfinite(look.outline_width) && look.outline_width > 0
                            ? std::min(look.outline_width, smaller / 2)
                            : 0.0f;
  ImDrawList* list = window->DrawList;
  if (b.single_shape) {
    const float h = outline / 2, rounding = std::max(style.corner_radius - h, 0.0f);
    const ImVec2 a{bb.Min.x + h, bb.Min.y + h}, z{bb.Max.x - h, bb.Max.y - h};
    if (look.fill.a > 0) {
      list->PathRect(a, z, rounding);
      list->PathFillConvex(packed(straight_alpha(look.fill)));
    }
    if (outline > 0 && look.outline.a > 0) {
      list->PathRect(a, z, rounding);
      list->PathStroke(packed(straight_alpha(look.outline)), ImDrawFlags_Closed, outline);
    }
  } else {
    if (look.fill.a > 0) list->AddRectFilled(bb.Min, bb.Max, packed(straight_alpha(look.fill)), style.corner_radius);
    if (outline > 0 && look.outline.a > 0) outline_inside(list, bb, look.outline, style.corner_radius, outline);
  }
  const float inset = b.icon_size * 0.08f;
  paint_command_icon(list, bb.Min.x + inset, bb.Min.y + inset, bb.Max.x - inset, bb.Max.y - inset, b.icon, disabled);
  if (last_item_shows_focus() && std::isfinite(style.focus_width) && style.focus_width > 0)
    paint_focus_frame(list, bb, style.corner_radius, style.focus_width, style.focus);
  return clicked;
}

bool text_button_with_tip(ObservedControls& controls, std::uint16_t icon, float side, std::string_view tip,
                          bool selected) {
  if (ImGui::GetCurrentWindowRead()->SkipItems) return false;
  const IconButtonStyle style = tool_button_style(theme_palette());
  ImGui::PushID(icon);
  const bool clicked = icon_button({tip, side, side, selected, side, icon, false}, style);
  ImGui::PopID();
  observe_tipped_button(controls, tip, selected);
  return clicked;
}

void observe_tipped_button(ObservedControls& controls, std::string_view tip, std::optional<bool> selected) {
  // The control channel lists the English tip; a screen reader reads it in the interface
  // language.
  observe_last_item(controls, std::string(tip), "button", last_item_enabled(), selected);
  const std::string_view shown = tr(tip);
  if (shown != tip) observe_spoken_name(controls, std::string(shown));
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::EndTooltip();
  }
}

void last_item_focus_frame() {
  if (last_item_shows_focus())
    paint_focus_frame(GImGui->CurrentWindow->DrawList, GImGui->LastItemData.Rect, 2, 1, theme_palette()[kToolFocus]);
}

void icon_tab_button(ObservedControls& controls, bool clicked, std::string_view caption, std::optional<bool> selected,
                     bool tab) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  // A window that skips its items added none: the last item is another control's.
  if (window->SkipItems) return;
  if (tab && clicked && g.LastItemData.ID != 0) {
    ImGui::SetFocusID(g.LastItemData.ID, window);
    window->StateStorage.SetInt(clicked_focus_key(), static_cast<int>(g.LastItemData.ID));
  }
  last_item_focus_frame();
  observe_last_item(controls, std::string(tr(caption)), tab ? "tab" : "button", last_item_enabled(), selected);
}

}  // namespace quodra::ui
