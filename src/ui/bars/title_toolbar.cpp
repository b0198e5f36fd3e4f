#include "ui/bars/title_toolbar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/bars/anno_scale_control.h"
#include "ui/bars/bar_popups.h"
#include "ui/bars/viewport_controls.h"
#include "ui/bars/window_bars.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/popup_lists.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {


namespace {

constexpr float kButton = 26, kStep = 32, kGroupGap = 24, kOverflowWidth = 30;

void hover_fill(const ImRect& r) {
  ImGui::GetWindowDrawList()->AddRectFilled(r.Min, r.Max, packed(straight_alpha(bar_hover_fill(theme_palette()))), 3);
}

// One command's button with its top left corner at `at`; true when clicked.
bool toolbar_button(AppState& app, const ToolbarCommand& cmd, ImVec2 at, bool blocked) {
  ImGui::PushID(cmd.id.data(), cmd.id.data() + cmd.id.size());
  ImGui::SetCursorScreenPos(at);
  const bool clicked = ImGui::InvisibleButton("tb", ImVec2(kButton, kButton));
  const ImRect r = GImGui->LastItemData.Rect;
  if (ImGui::IsItemHovered()) hover_fill(r);
  paint_command_icon(ImGui::GetWindowDrawList(), r.Min.x + 4, r.Min.y + 4, r.Max.x - 4, r.Max.y - 4, cmd.icon, blocked);
  const std::string label = toolbar_button_label(cmd, kAppleKeys);
  observe_last_item(app.control, label, "button", !blocked);
  item_hover_text(label);
  ImGui::PopID();
  return clicked;
}

// The buttons of the first `groups` groups in a left-to-right row from `x`, 18 points
// more between groups; x after the row. A click puts its command in `chosen`.
float toolbar_row(AppState& app, float x, float button_top, std::size_t groups, bool blocked,
                  std::optional<std::string_view>& chosen) {
  for (std::size_t g = 0; g < groups; ++g) {
    for (const ToolbarCommand& cmd : TOOLBAR_GROUPS[g]) {
      if (toolbar_button(app, cmd, ImVec2(x, button_top), blocked)) chosen = cmd.id;
      x += kStep;
    }
    x += 18;
  }
  return x;
}

// A button of three dots at `at`, `width` wide, announced and hovered as `label`; true
// when clicked.
bool dots_button(AppState& app, const char* id, const char* label, ImVec2 at, float width, bool blocked) {
  ImGui::SetCursorScreenPos(at);
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(width, kButton));
  const ImRect r = GImGui->LastItemData.Rect;
  if (ImGui::IsItemHovered()) hover_fill(r);
  const ImVec2 centre = r.GetCenter();
  for (float dx : {-5.0f, 0.0f, 5.0f})
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(centre.x + dx, centre.y), 1.5f, packed(theme_palette()[20]));
  observe_last_item(app.control, label, "button", !blocked);
  item_hover_text(tr(label));
  return clicked;
}

// Too narrow for any group: one button at the row's start opens a menu of every command
// of the toolbar; a choice lands in `chosen`. In a room narrower than the button it
// narrows too, so that the spot it is listed at is all one click reaches.
void compact_toolbar_menu(AppState& app, const ImRect& room, float button_top, bool blocked,
                          std::optional<std::string>& chosen) {
  ImGui::PushClipRect(room.Min, room.Max, true);
  const bool clicked = dots_button(app, "toolbar_small_button", "More toolbar commands", ImVec2(room.Min.x, button_top),
                                   std::min(kButton, room.GetWidth()), blocked);
  ImGui::PopClipRect();
  if (begin_anchored_popup("toolbar_small", clicked)) {
    std::array<std::size_t, kToolbarGroups> all{};
    for (std::size_t g = 0; g < kToolbarGroups; ++g) all[g] = g;
    toolbar_overflow_list(app, all, chosen);
    ImGui::EndPopup();
  }
}

}  // namespace

std::array<float, kToolbarGroups> toolbar_group_widths() {
  std::array<float, kToolbarGroups> w{};
  for (std::size_t g = 0; g < kToolbarGroups; ++g) w[g] = kStep * float(TOOLBAR_GROUPS[g].size()) - 6;
  return w;
}

std::optional<std::size_t> fit_with_overflow(std::span<const float> widths, float available, float gap,
                                             float overflow_width) {
  constexpr std::size_t kMaxItems = 4096;
  constexpr float kMaxWidth = 1'000'000;
  if (widths.size() > kMaxItems) return std::nullopt;
  for (float w : widths)
    if (!(w > 0 && w <= kMaxWidth)) return std::nullopt;  // also refuses NaN and infinities
  float all = 0;
  for (float w : widths) all += w;
  if (!widths.empty()) all += gap * float(widths.size() - 1);
  if (all <= available) return widths.size();
  if (!(available >= overflow_width)) return std::nullopt;
  std::size_t kept = 0;
  float used = 0;
  while (kept < widths.size() && used + widths[kept] + gap <= available - overflow_width) used += widths[kept++] + gap;
  return kept;
}

std::string toolbar_button_label(const ToolbarCommand& command, bool apple) {
  std::string text(tr(command.label));
  if (!command.shortcut.empty()) text += " (" + shortcut_display_text(command.shortcut, apple) + ")";
  return text;
}

void show_title_bar_and_toolbar(AppState& app, float left, float top, float right, float c, float f) {
  const Palette palette = theme_palette();
  if (c > 0) {
    const dock::ScreenRect title{left, top, right, top + c};
    title_bar_drag_area(app, title, {});
    const std::string text = window_title_text(app);
    ImFont* font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(13, FLT_MAX, 0, text.c_str());
    const float x = std::max(left + 70, left + (right - left - size.x) / 2);
    ImGui::GetWindowDrawList()->AddText(font, 13, ImVec2(x, top + (c - size.y) / 2), packed(palette[21]), text.c_str());
  }
  if (!(f > 0)) return;
  // While a modal dialog is up the toolbar waits, unless the control channel or a
  // resumed routine is working through it.
  const bool blocked = chrome_waits_for_dialog(app);
  ImGui::PushID("vi_redud_ividove");
  ImGui::BeginDisabled(blocked);
  const float row_top = top + c, mid = row_top + f / 2, button_top = mid - 13;
  const float x0 = c > 0 ? left + 120 : left + 12;
  const std::array<float, kToolbarGroups> widths = toolbar_group_widths();
  std::optional<std::string_view> chosen;
  std::optional<std::string> more_chosen;
  std::optional<std::size_t> kept;
  // Too narrow a row holds only the compact menu, with no controls drawn over it.
  float room_right = right;
  if (fit_with_overflow(widths, std::max(0.0f, right - 12 - x0), kGroupGap, kOverflowWidth)) {
    // The viewport in use keeps the right end, the annotation scale comes before it, and
    // the groups fit in what they leave.
    const float controls_x = anno_scale_control(app, show_viewport_controls(app, right - 4, mid), mid);
    room_right = std::min(right, controls_x);
    kept = fit_with_overflow(widths, std::max(0.0f, room_right - 12 - x0), kGroupGap, kOverflowWidth);
  }
  if (!kept) {
    // Where the controls leave no room at all, a button would be listed that no click reaches.
    if (room_right - 4 > left + 4)
      compact_toolbar_menu(app, ImRect(left + 4, row_top, room_right - 4, row_top + f), button_top, blocked,
                           more_chosen);
  } else {
    const float x = toolbar_row(app, x0, button_top, *kept, blocked, chosen);
    if (*kept < kToolbarGroups) {
      const bool clicked = dots_button(app, "toolbar_more", "More toolbar commands", ImVec2(x, button_top),
                                       kOverflowWidth, blocked);
      if (begin_anchored_popup("toolbar_more_menu", clicked)) {
        std::vector<std::size_t> overflowing;
        for (std::size_t g = *kept; g < kToolbarGroups; ++g) overflowing.push_back(g);
        toolbar_overflow_list(app, overflowing, more_chosen);
        ImGui::EndPopup();
      }
    }
  }
  ImGui::EndDisabled();
  ImGui::PopID();
  if (more_chosen) chosen = *more_chosen;
  if (chosen && !blocked) ui_run_command_id(app, *chosen);
}

}  // namespace quodra::ui
