/*
 * Paints the ribbon workspace's title row by hand: a control is an invisible button over a
 * computed rectangle, with its fill and icon drawn on top. Hover tests, tooltips and popup anchors
 * refer to the last item, so they must follow their own button before another item is placed. The
 * rectangle functions work on plain numbers, which lets the layout be checked without a frame. The
 * panel function picks the window that carries the row, then runs the collected actions after that
 * window has ended.
 */
#include "ui/bars/title_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/session/catalog.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/menus/application_menu.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/observe/observe_ui.h"
#include "ui/menus/popup_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {

// The number is the icon's id, not the position: Plot stands at index 4 and has icon 6. The order
// here decides both the place and the pushed id of a button.
const std::array<QuickAccessItem, 7> QUICK_ACCESS_ITEMS = {{
    {"new", "New", 0},
    {"open", "Open", 1},
    {"qsave", "Save", 2},
    {"saveas", "Save As", 3},
    {"plot", "Plot", 6},
    {"u", "Undo", 4},
    {"redo", "Redo", 5},
}};

namespace {

constexpr std::uint16_t kIconApplication = 140;
constexpr std::uint16_t kIconCustomize = 108;
constexpr std::uint16_t kIconHelp = 21;
constexpr std::uint16_t kIconAssistant = 258;

// An invisible button over the rectangle; clicked when it was.
bool area_button(const char* id, const dock::ScreenRect& r, bool enabled = true) {
  ImGui::SetCursorScreenPos(v2(r.min_x, r.min_y));
  ImGui::BeginDisabled(!enabled);
  // Dear ImGui does not accept an invisible button of zero size, so a collapsed rectangle still
  // gets one point each way.
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
  ImGui::EndDisabled();
  return clicked;
}

void fill(const dock::ScreenRect& r, Rgba c) {
  // Callers pass a fully transparent colour for "no highlight", which saves them a branch.
  if (c.a == 0) return;
  ImGui::GetWindowDrawList()->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), packed(straight_alpha(c)), 3);
}

void icon(const dock::ScreenRect& r, std::uint16_t id, bool disabled) {
  paint_command_icon(ImGui::GetWindowDrawList(), r.min_x, r.min_y, r.max_x, r.max_y, id, disabled);
}

dock::ScreenRect centred_square(float cx, float cy, float side) {
  return {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
}

// The assistant entry's fill from the theme's assistant colour C.
Rgba assistant_fill(Rgba c, bool checked, bool hovered, bool enabled) {
  // Rounds to the nearest whole number and keeps it in a byte.
  auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); };
  Rgba out = c;
  // Checked wins over hovered. Checked takes the colour to three quarters and lifts the alpha
  // towards opaque, so a channel of 200 becomes 150 and an alpha of 200 becomes 214. Hovering
  // mixes in 15 % white, so 200 becomes 208 and 255 stays 255.
  if (checked)
    out = {ch(c.r * 0.75f), ch(c.g * 0.75f), ch(c.b * 0.75f), ch(c.a * 0.75f + 63.75f)};
  else if (hovered)
    out = {ch(c.r * 0.85f + 38.25f), ch(c.g * 0.85f + 38.25f), ch(c.b * 0.85f + 38.25f), ch(c.a * 0.85f + 38.25f)};
  // Dimming comes last, so a checked entry still differs from an unchecked one while disabled.
  return enabled ? out : scaled_colour(out, 0.5f);
}

}  // namespace

// The interface table is asked first, and an id found there ends the search even if its shortcut
// is empty. The result is a view, not a copy, so text that has to last is built from it at once.
std::string_view stored_shortcut(const AppState& app, std::string_view id) {
  if (const UiCommand* c = find_ui_command(id)) return c->shortcut;
  if (const engine::CommandSpec* e = engine::find_command(*app.session.catalog, id); e && e->shortcut)
    return *e->shortcut;
  return {};
}

std::string labelled_with_shortcut(const AppState& app, std::string_view id, std::string_view label, bool apple) {
  std::string text(tr(label));
  if (const std::string_view stored = stored_shortcut(app, id); !stored.empty())
    text += " (" + shortcut_display_text(stored, apple) + ")";
  return text;
}

// Items are 24 wide at a pitch of 25, which leaves one point between them. The 47 clears the
// application button, which ends at xs + 39. With xs = 100, item 5 runs from 272 to 296.
dock::ScreenRect quick_access_item_rect(float xs, float mid, std::size_t k) {
  const float x = xs + 47 + 25 * float(k);
  return {x, mid - 12, x + 24, mid + 12};
}

// Laid out from the right end, so a longer translated label pushes Help to the left. The 32 beyond
// the label are 25 before the text, where the icon sits, and 7 after it. A label of 50 with x1 =
// 1000 puts the assistant at 908 to 990 and Help at 878 to 902.
TitleRowRightRects title_row_right_rects(float label_width, float y0, float y1, float x1) {
  const float mid = (y0 + y1) / 2;
  TitleRowRightRects r;
  r.assistant = {x1 - 10 - (label_width + 32), mid - 12, x1 - 10, mid + 12};
  r.help = {r.assistant.min_x - 6 - 24, mid - 12, r.assistant.min_x - 6, mid + 12};
  return r;
}

void show_menubar_toggle(AppState& app, MenuActions& actions) {
  // The menu item flips this copy, not the flag. With the menu bar shown, a click leaves the copy
  // false and queues 0, while the entry is still observed with the state it had before the click.
  bool shown = app.flags.in_window_menu;
  const bool clicked = gui::MenuItem(tr("Show Menu Bar"), nullptr, &shown);
  observe_last_item(app.control, tr_string("Show Menu Bar"), "menuitem", true, app.flags.in_window_menu);
  if (clicked) {
    actions.push_back(RunWithArguments{"menubar", nlohmann::json{{"value", shown ? 1 : 0}}});
    ImGui::CloseCurrentPopup();
  }
  ImGui::Separator();
  show_workspace_choice(app.flags.ribbon_workspace ? WorkspaceKind::Ribbon : WorkspaceKind::Toolsets, actions);
}

void ribbon_help_menu(AppState& app, MenuActions& actions) {
  // Spelling out std::pair in the first entry fixes the element type for the braced second one.
  for (const auto& [label, id] :
       {std::pair{"Quodra Help", "ui.dialog.commands"}, {"About Quodra", "ui.dialog.about"}}) {
    if (!popup_menu_entry(app, label, ui_command_enabled(app, id))) continue;
    actions.push_back(RunId{id});
    ImGui::CloseCurrentPopup();
  }
}

bool show_ribbon_title_row(AppState& app, float y0, float y1, float x1, float xs, MenuActions& actions) {
  const Palette palette = theme_palette();
  const Rgba hover = bar_hover_fill(palette), selection = palette[palette_index::kSelection];
  const float mid = (y0 + y1) / 2;
  // The popup ids below are hashed inside this scope, both when asking whether a popup is open and
  // when opening it. Moving one of the two outside would make them differ.
  ImGui::PushID("ribbon_title_row");

  // The application button and its menu.
  const float app_h = std::min(y1 - y0, 28.0f) - 2;
  // The button is 38 wide, from xs + 1 to xs + 39. A row 30 or 28 high gives a height of 26, and a
  // lower row shrinks it.
  const dock::ScreenRect app_rect{xs + 20 - 19, mid - app_h / 2, xs + 20 + 19, mid + app_h / 2};
  // Read before the click is handled, so the fill shows the popup as it stood when the button was
  // drawn.
  const bool app_open = ImGui::IsPopupOpen(ImGui::GetID("ribbon_app_button_popup"), 0);
  const bool app_clicked = area_button("ribbon_app_button", app_rect);
  fill(app_rect, app_open ? selection : ImGui::IsItemHovered() ? hover : Rgba{0, 0, 0, 0});
  icon(centred_square(xs + 20, mid, std::min(app_h, 24.0f) - 2), kIconApplication, false);
  icon_tab_button(app.control, app_clicked, "Application Menu", std::nullopt, false);
  item_hover_text(tr("Application Menu"));
  // It opens on the recent drawings, whatever it showed when it was last closed.
  if (app_clicked) clear_app_menu_hover();
  if (begin_anchored_popup("ribbon_app_button_popup", app_clicked)) {
    show_application_menu(app, actions);
    ImGui::EndPopup();
  }

  // The quick access toolbar.
  for (std::size_t k = 0; k < QUICK_ACCESS_ITEMS.size(); ++k) {
    const QuickAccessItem& item = QUICK_ACCESS_ITEMS[k];
    const dock::ScreenRect r = quick_access_item_rect(xs, mid, k);
    const bool enabled = ui_command_enabled(app, item.id);
    // The buttons share one name, so the index keeps their ids apart.
    ImGui::PushID(static_cast<int>(k));
    const bool clicked = area_button("ribbon_qat", r, enabled);
    if (enabled && ImGui::IsItemHovered()) fill(r, hover);
    icon({r.min_x + 4, r.min_y, r.max_x - 4, r.max_y}, item.icon, !enabled);
    icon_tab_button(app.control, clicked, item.label, std::nullopt, false);
    item_hover_text(labelled_with_shortcut(app, item.id, item.label, kAppleKeys));
    if (clicked && enabled) actions.push_back(RunId{std::string(item.id)});
    ImGui::PopID();
  }

  // The customize button and its menu.
  const float cx0 = xs + 47 + 25 * float(QUICK_ACCESS_ITEMS.size());
  // Continues the pitch of the items: with seven of them it starts at xs + 222, one point after
  // Redo ends.
  const dock::ScreenRect customize{cx0, mid - 12, cx0 + 14, mid + 12};
  const bool customize_clicked = area_button("ribbon_qat_more", customize);
  if (ImGui::IsItemHovered()) fill(customize, hover);
  icon(centred_square(cx0 + 7, mid, 10), kIconCustomize, false);
  icon_tab_button(app.control, customize_clicked, "Customize Quick Access Toolbar", std::nullopt, false);
  item_hover_text(tr("Customize Quick Access Toolbar"));
  if (begin_anchored_popup("ribbon_qat_more_popup", customize_clicked)) {
    show_menubar_toggle(app, actions);
    ImGui::EndPopup();
  }

  // The assistant entry.
  const std::string_view assistant_label = tr(std::string_view("Scrivel"));
  // The text calls below take a null-terminated string, which a view does not promise.
  const std::string assistant_text(assistant_label);
  ImFont* font = ImGui::GetFont();
  // Measured before the layout, because the label's width places both the assistant and Help. The
  // font and size must match those of the drawing call.
  const float label_w = font->CalcTextSizeA(kTextBodySize, FLT_MAX, 0, assistant_text.c_str()).x;
  const TitleRowRightRects right = title_row_right_rects(label_w, y0, y1, x1);
  const bool assistant_enabled = ui_command_enabled(app, "ui.panel.assistant");
  // Read once for the fill and for the queued action, so a click acts on the state that was
  // displayed.
  const ToggleState assistant_state = toggle_state(app, "ui.panel.assistant");
  const bool assistant_checked = assistant_state == ToggleState::On;
  const bool assistant_clicked = area_button("ribbon_pilot", right.assistant, assistant_enabled);
  fill(right.assistant, assistant_fill(palette[palette_index::kAssistantAccent], assistant_checked,
                                       assistant_enabled && ImGui::IsItemHovered(), assistant_enabled));
  // The 16-point icon covers 5 to 21 from the left edge, 4 short of the text.
  icon(centred_square(right.assistant.min_x + 13, mid, 16), kIconAssistant, !assistant_enabled);
  const float text_h = font->CalcTextSizeA(kTextBodySize, FLT_MAX, 0, assistant_text.c_str()).y;
  // Text added to the draw list is not an item, so the observation and the tooltip that follow
  // still belong to the assistant's button.
  ImGui::GetWindowDrawList()->AddText(font, kTextBodySize, v2(right.assistant.min_x + 25, mid - text_h / 2),
                                      IM_COL32(255, 255, 255, 255), assistant_text.c_str());
  // Announced under the fixed name, while the drawn label is translated.
  observe_last_item(app.control, "Scrivel", "button", assistant_enabled, assistant_checked);
  std::string tip = std::string(tr(std::string_view("Tell Scrivel what to draw or change"))) + "\n" + assistant_text;
  if (const std::string_view s = stored_shortcut(app, "ui.panel.assistant"); !s.empty())
    tip += " (" + shortcut_display_text(s, kAppleKeys) + ")";
  item_hover_text(tip);
  if (assistant_clicked && assistant_enabled) actions.push_back(toggle_command_action("ui.panel.assistant", assistant_state));

  // Help.
  const bool help_open = ImGui::IsPopupOpen(ImGui::GetID("ribbon_help_popup"), 0);
  const bool help_clicked = area_button("ribbon_help", right.help);
  fill(right.help, help_open ? selection : ImGui::IsItemHovered() ? hover : Rgba{0, 0, 0, 0});
  icon({right.help.min_x + 4, right.help.min_y + 4, right.help.max_x - 4, right.help.max_y - 4}, kIconHelp, false);
  icon_tab_button(app.control, help_clicked, "Help", std::nullopt, false);
  item_hover_text(tr("Help"));
  if (begin_anchored_popup("ribbon_help_popup", help_clicked)) {
    ribbon_help_menu(app, actions);
    ImGui::EndPopup();
  }

  ImGui::PopID();
  return app_clicked;
}

void show_title_panel(AppState& app) {
  MenuActions actions;
  const bool ribbon = app.flags.ribbon_workspace;
  CaptionRow row;
  if (ribbon)
    row = [&](float x0, float y0, float x1, float y1) { (void)show_ribbon_title_row(app, y0, y1, x1, x0 + 4, actions); };
  // Outside the ribbon workspace the row stays unset, so the second condition also keeps the
  // fallback from calling it.
  if (!window_caption(app, row) && ribbon) {
    // Dear ImGui takes padding, border and background when a window begins, so these are pushed
    // ahead of the side bar.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(theme_palette()[palette_index::kWindowFill]));
    const float height = top_row_height(app);
    if (ImGui::BeginViewportSideBar("cc_ribbon_app", ImGui::GetMainViewport(), ImGuiDir_Up, height, kBarFlags)) {
      observe_current_window(app.control, "Title Row", "toolbar");
      const ImVec2 o = ImGui::GetWindowPos();
      row(o.x, o.y, o.x + ImGui::GetWindowWidth(), o.y + height);
    }
    // Dear ImGui wants End even when the side bar reported that it is not visible.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
  }
  // Runs after the window has ended and the styles are popped, since an action may switch the
  // workspace or the menu bar this frame was drawn for.
  run_menu_actions(app, actions);
}

}  // namespace quodra::ui
