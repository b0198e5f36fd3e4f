/*
 * Draws the ribbon as one ImGui window per frame: the tab row first, then, unless the ribbon is
 * minimized, the panels of the chosen tab at the levels the fitting gives them. The tab row writes
 * the chosen tab and the minimized flag straight into the app's InterfaceFlags, and the strip
 * reads them again right after it, so a click changes the panels in the same frame. Picks from the
 * panels and the overflow menu gather in one MenuActions, which runs after the window has ended.
 * Two values in the window's ImGui storage carry click state between frames.
 */
#include "ui/ribbon/ribbon.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>

#include "engine/session/session.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/menus/menu_actions.h"
#include "ui/observe/observe_ui.h"
#include "ui/ribbon/ribbon_panel.h"
#include "ui/ribbon/ribbon_popups.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr float kRibbonTabTextSize = 12.5f;
// The minimize button lies inside this room, from right - 27 to right - 5, and no tab starts
// within it.
constexpr float kMinimizeRoom = 32;
constexpr double kRestoreGuardSeconds = 0.6;
constexpr std::uint16_t kExpandIcon = 108, kCollapseIcon = 109;
constexpr std::size_t kTabFill = 12, kTabHover = 13;

// Measures on one line without wrapping, at the size the tabs are drawn with. The end pointer is
// passed because a string_view need not end in a null character.
float ribbon_tab_text_width(std::string_view t) {
  return ImGui::GetFont()->CalcTextSizeA(kRibbonTabTextSize, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
}

void tab_row(AppState& app, const std::vector<const RibbonTab*>& tabs, float left, float top, float right) {
  InterfaceFlags& f = app.flags;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID restored_key = ImGui::GetID("ribbon_restored_at");
  const std::string_view language = current_interface_language();
  std::vector<std::string> labels;
  float sum = 0;
  for (const RibbonTab* t : tabs) {
    labels.emplace_back(tr_menu(language, t->name));
    sum += ribbon_tab_text_width(labels.back());
  }
  const float n = static_cast<float>(tabs.size());
  // Spare width is shared evenly as padding inside the tabs, after the button room, the left
  // margin of 6 and a gap of 2 per tab. With left 0, right 700, nine tabs and labels summing to
  // 560, (700 - 32 - 6 - 560 - 18) / 9 gives about 9.3 each; at right 800 it is about 20.4. The
  // floor of 8 means a narrow row can run out of room.
  const float extra = std::clamp((right - kMinimizeRoom - left - 6 - sum - 2 * n) / n, 8.0f, 22.0f);
  float x = left + 6;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // Tabs that would start in the button's room are neither drawn nor clickable.
    if (x >= right - kMinimizeRoom) break;
    const float w = ribbon_tab_text_width(labels[i]) + extra;
    const ImVec2 a(x, top + 2), b(x + w, top + kRibbonTabRowHeight);
    const bool current = tabs[i]->name == f.ribbon_tab;
    ImGui::SetCursorScreenPos(a);
    // Every tab's button is called "tab", so the pushed id tells them apart. It uses the
    // untranslated name and thus stays the same when the interface language changes.
    ImGui::PushID(std::string("ribbon_tab").append(tabs[i]->name).c_str());
    // The button reports on the press, not the release, so that clicked is true in the same frame
    // as IsMouseDoubleClicked below.
    const bool clicked = ImGui::InvisibleButton("tab", ImVec2(w, b.y - a.y),
                                                static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_PressedOnClick));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    observe_last_item(app.control, labels[i], "tab", true, current);
    if (current) {
      dl->AddRectFilled(a, b, ribbon_color(kTabFill), 3, ImDrawFlags_RoundCornersTop);
      dl->AddLine(v2(a.x + 8, b.y - 1), v2(b.x - 8, b.y - 1), ribbon_color(palette_index::kAccent), 2);
    } else if (hovered) {
      dl->AddRectFilled(a, b, ribbon_color(kTabHover, 0.5f), 3, ImDrawFlags_RoundCornersTop);
    }
    dl->AddText(ImGui::GetFont(), kRibbonTabTextSize, v2(x + extra / 2, (a.y + b.y - kRibbonTabTextSize) / 2),
                ribbon_color(palette_index::kText), labels[i].c_str());
    const double now = ImGui::GetTime();
    // A double click on the current tab toggles the ribbon. On a minimized ribbon the first click
    // restores it, say at 10.0 s; the second at 10.2 s is only 0.2 s later, under the guard of
    // 0.6, and does nothing. On a full ribbon no recent restore is stored, so the second click
    // minimizes it.
    if (clicked && current && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      // The second click of the double click that restored the ribbon leaves it restored.
      if (now - storage->GetFloat(restored_key, -1000.0f) >= kRestoreGuardSeconds)
        f.ribbon_minimized = !f.ribbon_minimized;
    } else if (clicked) {
      f.ribbon_tab = tabs[i]->name;
      if (f.ribbon_minimized) storage->SetFloat(restored_key, static_cast<float>(now));
      f.ribbon_minimized = false;
    }
    x += w + 2;
  }
  // The minimize button at the row's right end.
  const float cx = right - 16, cy = top + kRibbonTabRowHeight / 2;
  const ImVec2 a(cx - 11, cy - 10), b(cx + 11, cy + 10);
  ImGui::SetCursorScreenPos(a);
  const bool clicked = ImGui::InvisibleButton("ribbon_minimize", ImVec2(22, 20));
  const bool hovered = ImGui::IsItemHovered();
  const char* tip = f.ribbon_minimized ? tr("Show the full ribbon") : tr("Minimize the ribbon");
  observe_last_item(app.control, tip, "button", true, f.ribbon_minimized);
  if (hovered) {
    dl->AddRectFilled(a, b, ribbon_color(kTabHover, 0.6f), 3);
    ImGui::SetTooltip("%s", tip);
  }
  paint_command_icon(dl, a.x + 5, a.y + 4, b.x - 5, b.y - 4, f.ribbon_minimized ? kExpandIcon : kCollapseIcon, false);
  if (clicked) f.ribbon_minimized = !f.ribbon_minimized;
}

void panel_row(AppState& app, const RibbonTab& tab, float left, float top, float width, MenuActions& actions) {
  const RibbonTextWidth tw = ribbon_font_width();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::vector<std::uint8_t> levels = ribbon_panel_levels(tab, width);
  float x = left + 4;
  std::vector<const RibbonPanel*> overflow;
  for (std::size_t i = 0; i < tab.panels.size(); ++i) {
    const RibbonPanel& p = tab.panels[i];
    const std::string id = std::string("ribbon_panel").append(p.name);
    float w = 0;
    // Each width here must come from the same measuring function that the fitting used for that
    // level, or the panels would not fill the space planned for them.
    switch (levels[i]) {
      case kPanelFull:
      case kPanelCompact:
        w = ribbon_panel_width(p, levels[i] == kPanelCompact, tw).first;
        show_ribbon_panel(app, p, x, top, x + w, levels[i] == kPanelCompact, id, actions);
        break;
      case kPanelCollapsed:
        w = collapsed_panel_width(p, tw);
        show_collapsed_ribbon_panel(app, p, x, top, x + w, id, actions);
        break;
      // A hidden panel skips the line and the advance of x, so the next shown panel closes up to
      // the previous one.
      default: overflow.push_back(&p); continue;
    }
    dl->AddLine(v2(x + w, top + 6), v2(x + w, top + kRibbonPanelHeight - 6),
                ribbon_color(palette_index::kSecondaryText, 0.4f));
    x += w + 1;
  }
  if (overflow.empty()) return;
  const ImVec2 a(x + 1, top + 2);
  ImGui::SetCursorScreenPos(a);
  const bool clicked = ImGui::InvisibleButton("ribbon_overflow", ImVec2(26, 86));
  const bool hovered = ImGui::IsItemHovered();
  const char* tip = tr("More panels");
  observe_last_item(app.control, tip, "button");
  if (hovered) {
    dl->AddRectFilled(a, v2(a.x + 26, a.y + 86), ribbon_color(kTabHover, 0.6f), 3);
    ImGui::SetTooltip("%s", tip);
  }
  const char* mark = "\xc2\xbb";
  const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(16, FLT_MAX, 0, mark);
  dl->AddText(ImGui::GetFont(), 16, v2(a.x + (26 - size.x) / 2, a.y + (86 - size.y) / 2),
              ribbon_color(palette_index::kText), mark);
  // The press on the button has already closed an open menu as a press outside it; the
  // menu's state at the last frame tells that this click meant to close it.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID was_open = ImGui::GetID("holder_popup");
  if (clicked && !storage->GetBool(was_open)) ImGui::OpenPopup("ribbon_overflow_menu");
  ImGui::SetNextWindowPos(v2(a.x, a.y + 86), ImGuiCond_Appearing);
  if (ImGui::BeginPopup("ribbon_overflow_menu")) {
    std::vector<RibbonPanelLoan> panels;
    for (const RibbonPanel* p : overflow) panels.push_back(ribbon_panel_loan(app, *p));
    ribbon_overflow_popup(panels, ribbon_popup_background(), actions);
    ImGui::EndPopup();
  }
  // Stored after the popup has been handled and read before it in the next frame; moving it above
  // the click test would lose the earlier state.
  storage->SetBool(was_open, ImGui::IsPopupOpen("ribbon_overflow_menu"));
}

}  // namespace

bool ribbon_layout_offered(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  return slot && slot->current_layout.has_value();
}

std::vector<const RibbonTab*> shown_ribbon_tabs(bool layout_offered) {
  std::vector<const RibbonTab*> out;
  // The pointers lead into the table built once by ribbon_tabs, so they stay valid between frames.
  for (const RibbonTab& t : ribbon_tabs())
    if (t.name != "Layout" || layout_offered) out.push_back(&t);
  return out;
}

std::vector<std::array<float, 3>> ribbon_panel_widths(std::span<const RibbonPanel> panels, const RibbonTextWidth& tw) {
  std::vector<std::array<float, 3>> widths;
  widths.reserve(panels.size());
  for (const RibbonPanel& p : panels)
    widths.push_back(
        {ribbon_panel_width(p, false, tw).first, ribbon_panel_width(p, true, tw).first, collapsed_panel_width(p, tw)});
  return widths;
}

// Takes 4 off each side for margins, so a strip 1000 wide offers 992 to the panels.
std::vector<std::uint8_t> ribbon_panel_levels(const RibbonTab& tab, float width) {
  const std::vector<std::array<float, 3>> widths = ribbon_panel_widths(tab.panels, ribbon_font_width());
  const std::vector<PanelStep> steps = panel_steps(tab);
  return fit_ribbon_panels(widths, width - 8, steps);
}

float show_ribbon_strip(AppState& app, float x, float y, float width) {
  InterfaceFlags& f = app.flags;
  if (!f.show_ribbon) return 0;
  const bool layout = ribbon_layout_offered(app);
  if (!layout && f.ribbon_tab == "Layout") f.ribbon_tab = "Home";
  // Taken before the tab row is drawn: a click that minimizes or restores changes the window
  // height and the returned height from the next frame on.
  const float height = f.ribbon_minimized ? kRibbonTabRowHeight : kRibbonHeight;
  ImGui::SetNextWindowPos(v2(x, y));
  ImGui::SetNextWindowSize(v2(width, height));
  MenuActions actions;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // The minimized strip is lower than the toolkit's smallest window.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  if (gui::Begin("cc_ribbon", nullptr, kBarFlags | ImGuiWindowFlags_NoScrollWithMouse)) {
    observe_current_window(app.control, "Ribbon", "toolbar");
    tab_row(app, shown_ribbon_tabs(layout), x, y, x + width);
    if (!f.ribbon_minimized) {
      // A stored name that is no tab shows the Home panels with no tab current.
      const RibbonTab* tab = find_ribbon_tab(f.ribbon_tab);
      if (!tab || (tab->name == "Layout" && !layout)) tab = find_ribbon_tab("Home");
      panel_row(app, *tab, x, y + kRibbonTabRowHeight + 1, width, actions);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  // Runs after End and the style pops, so a command never works inside the strip's window or with
  // its styles.
  run_menu_actions(app, actions);
  return height;
}

}  // namespace quodra::ui
