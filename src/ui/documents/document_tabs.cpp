/*
 * Draws the row of tabs in ImGui's immediate mode and turns the user's clicks into session
 * commands, as two separate steps. The drawing step lists the open drawings afresh, lays the tabs
 * out from left to right with one running x position, and only notes the clicks in a choice. The
 * second step takes that choice and starts commands, switches drawings or hands ids to the close
 * flow. Keeping them apart means that the drawings do not change under the loop that is drawing
 * their tabs.
 */
#include "ui/documents/document_tabs.h"

#include <imgui.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/session/session.h"
#include "ui/icons/icon_canvas.h"
#include "ui/look/command_icons.h"
#include "ui/look/elide_text.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

// Positions in the array that theme_palette() returns, so they must follow its order.
constexpr std::size_t kTabHovered = 8, kTabIdle = 9, kTabSelected = 11, kTabLine = 14, kTabText = 20,
                      kTabSecondText = 21;
constexpr float kTabTextSize = 12.5f;
constexpr std::uint16_t kMarkIcon = 113, kNewDrawingIcon = 112, kCloseTabIcon = 114;

// Measures on one line without wrapping, and passes the end of the text explicitly because a
// string_view need not end in a null.
float tab_text_width(std::string_view text, float size) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

struct TabColours {
  Rgba hovered, idle, selected, line, text, second_text;
};

// A dimmed bar keeps its shapes and fades their colours (premultiplied, so the painter
// is handed them with straight alpha).
ImU32 tab_colour(Rgba c, bool disabled) { return packed(straight_alpha(disabled ? icon_tint(c, 0.5f) : c)); }

struct TabClicks {
  bool clicked = false;
  bool close_clicked = false;
};

struct TabLook {
  std::string_view title;
  bool unsaved = false;
  bool selected = false;
  bool closable = false;
  float width = 0;
};

// `x` comes in as the tab's left edge and goes out as its right edge, where the next tab starts.
// The two buttons have the same ids in every tab, so the caller must push an id of its own around
// each call.
TabClicks document_tab(AppState& app, float& x, float top, float bottom, const TabColours& colours, const TabLook& tab,
                       bool disabled) {
  TabClicks out;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float left = x, right = x + tab.width, mid = (top + bottom) / 2;
  // Held down on the close button, the pointer still counts as over the tab, so that the
  // button stays for its release.
  const bool hovered = !disabled && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                       ImGui::IsMouseHoveringRect({left, top}, {right, bottom});
  list->AddRectFilled({left, top}, {right, bottom},
                      tab_colour(tab.selected ? colours.selected : hovered ? colours.hovered : colours.idle, disabled));
  // The close button comes before the tab beneath it, so that it takes the clicks on it,
  // also of a pointer that has only just arrived.
  if (tab.closable && (tab.selected || hovered)) {
    // The button is 12 points square around a centre 11 from the right edge: on a 170 wide tab it
    // covers 153 to 165.
    const float cx = right - 11;
    ImGui::SetCursorScreenPos({cx - 6, mid - 6});
    out.close_clicked = ImGui::InvisibleButton("x", {12, 12});
    icon_tab_button(app.control, out.close_clicked, "Close " + std::string(tab.title), std::nullopt, false);
    paint_command_icon(list, cx - 6, mid - 6, cx + 6, mid + 6, kCloseTabIcon, disabled);
  }
  // Tabs sense clicks of the primary button only, never drags.
  ImGui::SetCursorScreenPos({left, top});
  // ImGui does not accept an invisible button of zero width, hence the minimum of 1.
  out.clicked = ImGui::InvisibleButton("##tab", {std::max(tab.width, 1.0f), bottom - top});
  const std::string_view mark = tab.unsaved ? "*" : "";
  // The room for the close button is set aside even while it is hidden, so the title does not
  // change its cut on hover. A closable tab 170 wide leaves 170 - 8 - 24 = 138 for title and mark,
  // the Start tab 110 - 8 - 8 = 94.
  const float room = std::max(0.0f, tab.width - 8 - (tab.closable ? 24.0f : 8.0f)) - tab_text_width(mark, kTabTextSize);
  const ElidedText title = elide_single_line(tab.title, kTabTextSize, room);
  // The title goes in as an argument, not as the format, so a percent sign in a drawing's name is
  // shown as it is.
  if (hovered && title.cut) ImGui::SetTooltip("%s%s", std::string(tab.title).c_str(), std::string(mark).c_str());
  icon_tab_button(app.control, out.clicked, tab.title, tab.selected, true);

  const ImU32 text = tab_colour(tab.selected ? colours.text : colours.second_text, disabled);
  const float title_height = ImGui::GetFont()->CalcTextSizeA(kTabTextSize, FLT_MAX, 0, "X").y;
  list->AddText(ImGui::GetFont(), kTabTextSize, {left + 8, mid - title_height / 2}, text, title.text.c_str());
  // The mark follows the shortened title, and its width was already taken off the room, so a long
  // name does not push it under the close button.
  if (!mark.empty())
    list->AddText(ImGui::GetFont(), kTabTextSize, {left + 8 + tab_text_width(title.text, kTabTextSize), mid - title_height / 2},
                  text, mark.data(), mark.data() + mark.size());
  list->AddLine({right - 0.5f, top}, {right - 0.5f, bottom}, tab_colour(colours.line, disabled), 1);
  x = right;
  return out;
}

}  // namespace

float document_tab_width(bool ribbon_workspace, float right, float running_x, std::size_t drawings) {
  if (!ribbon_workspace) return 170;
  const float w = (right - running_x - 110) / static_cast<float>(std::max<std::size_t>(drawings, 1));
  return std::clamp(w, 90.0f, 170.0f);
}

DocumentTabChoice show_document_tabs(AppState& app, float x, float y, float width, bool disabled) {
  DocumentTabChoice choice;
  const Palette palette = theme_palette();
  const TabColours colours{palette[kTabHovered], palette[kTabIdle],      palette[kTabSelected],
                           palette[kTabLine],    palette[kTabText],      palette[kTabSecondText]};
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float top = y, bottom = y + kDocumentTabsHeight, right = x + width;
  ImGui::BeginDisabled(disabled);
  ImGui::PushID("cc_file_tabs");
  paint_command_icon(list, x + 5, y + 5, x + 21, y + 21, kMarkIcon, disabled);

  ImGui::SetCursorScreenPos({x + 28, y + 4});
  const bool new_clicked = ImGui::InvisibleButton("tab+", {18, 18});
  if (ImGui::IsItemHovered()) {
    list->AddRectFilled({x + 28, y + 4}, {x + 46, y + 22}, packed(palette[kTabHovered]), 3);
    ImGui::SetTooltip("%s", tr("New Drawing"));
  }
  icon_tab_button(app.control, new_clicked, "New Drawing", std::nullopt, false);
  paint_command_icon(list, x + 30, y + 6, x + 44, y + 20, kNewDrawingIcon, disabled);
  choice.new_drawing = new_clicked && !disabled;

  float running = x + 52;
  const std::vector<TabEntry> tabs = document_tab_entries(app.session);
  // Must be worked out before the Start tab moves `running` on, since document_tab_width takes off
  // that tab's 110 itself.
  const float w = document_tab_width(app.flags.ribbon_workspace, right, running, tabs.size());
  // With no drawing open the Start tab looks selected whatever the flag says.
  const bool start_selected = app.flags.start_tab || tabs.empty();
  ImGui::PushID("tab_start");
  if (document_tab(app, running, top, bottom, colours, {tr(std::string_view("Start")), false, start_selected, false, 110},
                   disabled)
          .clicked)
    choice.start_tab = true;
  ImGui::PopID();
  for (const TabEntry& t : tabs) {
    ImGui::PushID("tab");
    // The index in the id keeps the buttons of two drawings with the same title apart.
    ImGui::PushID(static_cast<int>(t.index));
    const TabClicks clicks = document_tab(app, running, top, bottom, colours,
                                          {t.title, t.modified, t.current && !app.flags.start_tab, true, w}, disabled);
    if (!disabled)
      if (auto picked = show_shortcut_menu(app, "##tab_menu", [&] { return file_tab_menu(app, t.index); }))
        choice.menu_action = std::move(picked);
    ImGui::PopID();
    ImGui::PopID();
    // A close click wins over a switch on the same tab, so closing a drawing does not first bring
    // it to the front.
    if (clicks.close_clicked) choice.close = t.index;
    else if (clicks.clicked) choice.switch_to = t.index;
  }
  ImGui::PopID();
  ImGui::EndDisabled();
  if (disabled) return {};
  return choice;
}

void carry_out_tab_choice(AppState& app, const DocumentTabChoice& choice, const CloseDrawings& close) {
  if (choice.new_drawing) {
    app.flags.start_tab = false;
    start_command_from_ui(app, "new");
  }
  if (choice.start_tab) app.flags.start_tab = true;
  if (choice.switch_to) {
    // Every tab switches, the current drawing's too (which ends the command running in it).
    // What the switch answers is not shown, not even a drawing that has gone meanwhile.
    (void)run_command_from_ui_quietly(app, "document.switch", nlohmann::json{{"index", *choice.switch_to}});
    app.flags.start_tab = false;
  }
  // The index dates from when the bar was drawn, so it is checked again and turned into the
  // drawing's id, which the close flow works with. With three drawings open, index 3 only gets the
  // message.
  if (choice.close) {
    if (*choice.close < app.session.documents.size()) close({app.session.documents[*choice.close].id});
    else engine::session_echo(app.session, "Close: no drawing to close");
  }
  if (choice.menu_action) run_menu_action(app, *choice.menu_action, close);
  // The tabs on screen were drawn before these changes, so another frame is needed to show them.
  if (choice.new_drawing || choice.start_tab || choice.switch_to || choice.close || choice.menu_action)
    request_repaint(app);
}

}  // namespace quodra::ui
