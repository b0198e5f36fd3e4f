/*
 * Draws the tool sets, either as the full panel or as a narrow strip that opens it again.
 * tool_sets_host draws a fixed header with the tabs and the collapse button, and below it a
 * scrolling body of categories. The category widgets change no settings themselves: they read the
 * collapsed and hidden lists and note clicks in one ToolSetReports, which the host applies after
 * the drawing has ended. Tab clicks and the collapse button write to the interface state at once.
 * show_toolsets_strip takes its room from the left of the area its caller passes in.
 */
#include "ui/toolsets/tool_sets_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ui/cmdline/command_line.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/toolsets/tool_set_table.h"

namespace quodra::ui {

namespace {

// Palette entries.
constexpr std::size_t kToolsBarFill = 8, kToolsPanelFill = 10, kToolsTabSelected = 11, kToolsSeparator = 14,
                      kToolsText = 20, kToolsTextSecondary = 21;
constexpr float kToolsHeaderHeight = 28, kToolsTabWidth = 92, kGroupHeaderHeight = 22;
// A full row of small tools needs 8 + 8 * 23 + 7 * 2 = 206 points, and four large ones need 8 + 4
// * 40 + 3 * 8 = 192.
constexpr float kLargeToolSide = 40, kSmallToolSide = 23;
// Icons.
constexpr std::uint16_t kIconChevronOpen = 108, kIconChevronClosed = 111, kIconGear = 105, kIconCollapse = 110,
                        kIconExpand = 111;

// Passes the end of the text explicitly, because a string_view need not end in a zero.
void toolsets_text(ImDrawList* list, float size, ImVec2 at, Rgba colour, std::string_view text) {
  list->AddText(ImGui::GetFont(), size, at, packed(colour), text.data(), text.data() + text.size());
}

// Measures with the font toolsets_text draws with, on an unlimited width without wrapping, so
// callers can centre a label by the result.
ImVec2 toolsets_text_size(float size, std::string_view text) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
}

void icon_in_square(ImDrawList* list, float cx, float cy, float side, std::uint16_t icon) {
  const float h = side / 2;
  paint_command_icon(list, cx - h, cy - h, cx + h, cy + h, icon, false);
}

// The hover test refers to the item submitted last, so call this after the button it explains and
// before another item.
void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  const std::string_view shown = tr(text);
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::EndTooltip();
}

// A clickable square of `side` points centred at (cx, cy), drawn over what lies there.
bool square_hit(const char* id, float cx, float cy, float side) {
  // This moves the layout cursor and does not put it back; a caller with more content to lay out
  // must save and restore it, as category_header does.
  ImGui::SetCursorScreenPos({cx - side / 2, cy - side / 2});
  return ImGui::InvisibleButton(id, {side, side});
}

// Draws one tool and notes a click as the command to start. A tool whose id neither command table
// knows is still drawn, but disabled, so it reports no click.
void tool_button(AppState& app, const Tool& tool, float side, ToolSetReports& reports) {
  const bool enabled = tool_enabled(tool.id);
  ImGui::PushID(tool.id.data(), tool.id.data() + tool.id.size());
  ImGui::BeginDisabled(!enabled);
  if (text_button_with_tip(app.control, tool.icon, side, tool.tip, false)) reports.command = std::string(tool.id);
  ImGui::EndDisabled();
  ImGui::PopID();
}

// A row of buttons after 8 points of room.
template <class Tools>
void tools_row(AppState& app, const Tools& tools, float side, float gap, ToolSetReports& reports) {
  bool first = true;
  for (const Tool* t : tools) {
    // Only the first button sets the indent; each later one stays on the line with an explicit
    // gap. An empty list submits nothing and takes up no height.
    if (first)
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 8);
    else
      ImGui::SameLine(0, gap);
    first = false;
    tool_button(app, *t, side, reports);
  }
}

// The gear opens its popup below it. While the popup is open the toolkit gives the
// gear no hover, so a click on it only closes the popup.
void category_gear(AppState& app, const ToolSet& set, float cx, float cy, std::span<const std::string> hidden,
                   ToolSetReports& reports) {
  // The ids here are the same for all categories. They stay apart because tool_sets_body pushes
  // the category's name first.
  const bool clicked = square_hit("ts_gear", cx, cy, 13);
  icon_in_square(ImGui::GetWindowDrawList(), cx, cy, 13, kIconGear);
  icon_tab_button(app.control, clicked, std::string(set.name) + " options", std::nullopt, false);
  hover_text("Show and hide the tools of this category");
  if (clicked) ImGui::OpenPopup("ts_gear_popup");
  // Places the popup at the gear's left edge, 13 / 2 = 6.5 left of its centre, and 2 points below
  // its lower edge. The position applies only when the popup appears.
  ImGui::SetNextWindowPos({cx - 6.5f, cy + 8.5f}, ImGuiCond_Appearing);
  if (ImGui::BeginPopup("ts_gear_popup")) {
    // Hidden tools are listed too, otherwise there would be no way to tick them back on.
    std::vector<const Tool*> tools;
    for (const Tool& t : set.large) tools.push_back(&t);
    for (const Tool& t : set.small) tools.push_back(&t);
    tool_visibility_popup(app, tools, hidden, reports);
    ImGui::EndPopup();
  }
}

void category_header(AppState& app, const ToolSet& set, bool collapsed, std::span<const std::string> hidden,
                     ToolSetReports& reports) {
  const Palette palette = theme_palette();
  // Read before the button is submitted, since that moves the cursor; everything painted on the
  // header is placed from this corner.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // An invisible button must not have zero width, so a panel with no room left still gives it one
  // point.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const bool clicked = ImGui::InvisibleButton("ts_header", {width, kGroupHeaderHeight});
  ImGui::SetItemAllowOverlap();  // the gear on it takes its own clicks
  icon_tab_button(app.control, clicked, set.name, !collapsed, false);
  // Reports the untranslated name, so the stored list does not depend on the interface language;
  // only the painted label goes through tr.
  if (clicked) reports.toggled_group = std::string(set.name);
  const float mid = at.y + kGroupHeaderHeight / 2;
  ImDrawList* list = ImGui::GetWindowDrawList();
  icon_in_square(list, at.x + 11, mid, 11, collapsed ? kIconChevronClosed : kIconChevronOpen);
  const std::string_view name = tr(set.name);
  toolsets_text(list, 12.5f, {at.x + 22, mid - toolsets_text_size(12.5f, name).y / 2}, palette[kToolsText], name);
  // The gear moves the cursor to its own lower edge, 11 + 6.5 = 17.5 points below the header's
  // top. Without restoring this position the tools would start inside the header, which is 22
  // high.
  const ImVec2 after = ImGui::GetCursorScreenPos();
  category_gear(app, set, at.x + width - 12, mid, hidden, reports);
  ImGui::SetCursorScreenPos(after);
}

// Takes one point of height in the layout and paints a line across it, inset by 6 points on both
// sides.
void category_separator() {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy({width, 1});
  // The painter puts a line through the middle of the pixels it is given: at.y is the
  // row's one pixel, not its edge.
  ImGui::GetWindowDrawList()->AddLine({at.x + 6, at.y}, {at.x + width - 6, at.y},
                                      packed(theme_palette()[kToolsSeparator]), 1);
}

void tool_set_tabs(AppState& app, UiState& ui, float left, float top) {
  const Palette palette = theme_palette();
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGui::PushID("ts");
  float x = left;
  for (std::string_view tab : TOOL_SET_TABS) {
    // Settled before the click is handled, so a newly clicked tab is painted as selected from the
    // next frame on.
    const bool selected = ui.toolset_tab == tab;
    ImGui::SetCursorScreenPos({x, top});
    const std::string id(tab);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), {kToolsTabWidth, kToolsHeaderHeight});
    list->AddRectFilled({x, top}, {x + kToolsTabWidth, top + kToolsHeaderHeight},
                        packed(palette[selected ? kToolsTabSelected : kToolsBarFill]));
    const std::string_view label = tr(tab);
    const ImVec2 size = toolsets_text_size(13.5f, label);
    // Centres the label in the tab: one 60 points wide starts (92 - 60) / 2 = 16 points from the
    // tab's left edge.
    toolsets_text(list, 13.5f, {x + (kToolsTabWidth - size.x) / 2, top + (kToolsHeaderHeight - size.y) / 2},
                  palette[selected ? kToolsText : kToolsTextSecondary], label);
    icon_tab_button(app.control, clicked, tab, selected, true);
    if (clicked) ui.toolset_tab = id;
    x += kToolsTabWidth;
  }
  ImGui::PopID();
}

void tool_sets_header(AppState& app, UiState& ui, const dock::ScreenRect& region) {
  const float top = region.min_y;
  // The tabs paint their own background, so the bar's fill starts where the last one ends, with
  // one tab 92 points from the left.
  const float tabs_end = region.min_x + kToolsTabWidth * static_cast<float>(TOOL_SET_TABS.size());
  ImGui::GetWindowDrawList()->AddRectFilled({tabs_end, top}, {region.max_x, top + kToolsHeaderHeight},
                                            packed(theme_palette()[kToolsBarFill]));
  tool_set_tabs(app, ui, region.min_x, top);
  // Half the header height of 28 puts the button on the header's middle line, at the same distance
  // from the right edge.
  const float cx = region.max_x - 14, cy = top + 14;
  const bool collapse = square_hit("ts_collapse", cx, cy, 14);
  icon_in_square(ImGui::GetWindowDrawList(), cx, cy, 14, kIconCollapse);
  icon_tab_button(app.control, collapse, "Collapse Tool Sets", std::nullopt, false);
  hover_text("Collapse Tool Sets");
  if (collapse) {
    // Both copies at once: the frame's switch and the record the dock reads.
    app.flags.show_toolsets = false;
    ui.show_toolsets = false;
    request_repaint(app);
  }
}

}  // namespace

// Fills a popup the caller has already begun; it neither opens nor ends one.
void tool_visibility_popup(AppState& app, std::span<const Tool* const> tools, std::span<const std::string> hidden,
                           ToolSetReports& reports) {
  const char* caption = tr("Show in Tool Sets");
  ImGui::TextUnformatted(caption);
  observe_current_window(app.control, caption, "menu");
  for (const Tool* t : tools) {
    // A local copy for the checkbox to flip. The list itself changes only when the reports are
    // applied, so what is reported is the new state: true to show, false to hide.
    bool ticked = !names_hold(hidden, t->id);
    // Keyed by id rather than by label, so two tools whose translated names are equal remain
    // separate checkboxes.
    ImGui::PushID(t->id.data(), t->id.data() + t->id.size());
    const std::string label(tr(t->tip));
    if (gui::Checkbox(label.c_str(), &ticked)) reports.tool_visibility = std::pair{std::string(t->id), ticked};
    observe_last_item(app.control, label, "checkbox", true, ticked);
    ImGui::PopID();
  }
  const char* all = tr("Show All");
  if (gui::Button(all)) {
    // Lists all tools of the popup, the visible ones as well; apply_tool_set_reports ignores names
    // that are not hidden.
    reports.tools_to_show.clear();
    for (const Tool* t : tools) reports.tools_to_show.emplace_back(t->id);
  }
  observe_last_item(app.control, all, "button");
}

void tool_sets_body(AppState& app, std::span<const std::string> collapsed, std::span<const std::string> hidden,
                    ToolSetReports& reports) {
  // With no spacing between items, the vertical gaps come only from the Dummy calls below.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
  for (const ToolSet& set : TOOL_SETS) {
    ImGui::PushID(set.name.data(), set.name.data() + set.name.size());
    // A header click is only noted in this pass, so the category opens or closes in the next
    // frame.
    const bool closed = names_hold(collapsed, set.name);
    category_header(app, set, closed, hidden, reports);
    // Header, gear and separator are drawn for a closed category too, so it can be opened again
    // and its tools can be shown or hidden while it is closed.
    if (!closed) {
      ImGui::Dummy({0, 4});
      std::vector<const Tool*> large;
      for (const Tool& t : set.large)
        if (!names_hold(hidden, t.id)) large.push_back(&t);
      tools_row(app, large, kLargeToolSide, 8, reports);
      // With every large tool hidden the row stays, empty, so the small rows keep their place.
      if (large.empty() && !set.large.empty()) ImGui::Dummy({8, kLargeToolSide});
      for (const std::vector<const Tool*>& row : small_tool_rows(set, hidden)) {
        ImGui::Dummy({0, 2});
        tools_row(app, row, kSmallToolSide, 2, reports);
      }
      ImGui::Dummy({0, 6});
    }
    category_separator();
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
}

void tool_sets_host(AppState& app, UiState& ui, const dock::ScreenRect& region) {
  // A stored tab name that is not in the table falls back to the first tab, before the size check,
  // so the state is put right even when nothing is drawn.
  if (ui.toolset_tab != TOOL_SET_TABS[0]) ui.toolset_tab = std::string(TOOL_SET_TABS[0]);
  // Written as negated comparisons so that a size that is not a number is turned away along with
  // zero and negative ones.
  if (!(region.width() > 0) || !(region.height() > 0)) return;
  ToolSetReports reports;
  ImGui::SetCursorScreenPos({region.min_x, region.min_y});
  // The outer frame must not scroll, or the header would move with the tools; only the inner
  // ts_groups child scrolls.
  constexpr ImGuiWindowFlags frame_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  // The frame paints its own fill, square and without outline, so the dock's fill never shows.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, packed(theme_palette()[kToolsPanelFill]));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
  const bool open = ImGui::BeginChild("tool_sets", {region.width(), region.height()}, false, frame_flags);
  // The child has taken these styles when it began, so they are popped at once and do not reach
  // the children and popups inside it.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  if (open) {
    observe_current_window(app.control, "Tool Sets", "panel");
    tool_sets_header(app, ui, region);
    // What the header leaves: a region 300 high gives a body of 272, and one of 28 or less shows
    // the header alone.
    const float body = region.height() - kToolsHeaderHeight;
    if (body > 0) {
      ImGui::SetCursorScreenPos({region.min_x, region.min_y + kToolsHeaderHeight});
      if (ImGui::BeginChild("ts_groups", {region.width(), body}, false, ImGuiWindowFlags_NoBackground))
        tool_sets_body(app, ui.collapsed_groups, ui.hidden_tools, reports);
      ImGui::EndChild();
    }
  }
  // EndChild is due even when BeginChild returned false, so it stands outside the condition; the
  // same holds for the inner child.
  ImGui::EndChild();
  // Must wait until the body is drawn: it reads both lists through spans, and adding or erasing a
  // name during the walk could leave those spans pointing at moved or freed strings.
  const std::optional<std::string> command =
      apply_tool_set_reports(std::move(reports), ui.collapsed_groups, ui.hidden_tools);
  if (command) {
    // Empties the command line first, so text typed but not entered is not left there when the
    // clicked command starts.
    command_line_state(app).line.clear();
    start_command_from_ui(app, *command);
  }
}

// The strip replaces the panel only outside the ribbon workspace, with the panel switched off and
// a document open.
bool toolsets_strip_wanted(const AppState& app) {
  // The start page stands in for the drawings: nothing of the tool sets shows beside it.
  return !app.flags.ribbon_workspace && !app.flags.show_toolsets && app.session.has_document() &&
         !app.flags.start_tab;
}

// Draws the strip at the left of the given area and then moves left and width past it, so the
// caller can lay out the rest beside it. When the strip is not wanted or does not fit, both stay
// as they were. The width must exceed the strip's, so some room always remains.
void show_toolsets_strip(AppState& app, float& left, float top, float& width, float height) {
  if (!toolsets_strip_wanted(app) || !(height > 0) || !(width > kToolsetsStripWidth)) return;
  ImGui::SetNextWindowPos({left, top});
  ImGui::SetNextWindowSize({kToolsetsStripWidth, height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // The strip is narrower than the toolkit's smallest window, which would cover the canvas beside it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(theme_palette()[kToolsBarFill]));
  if (gui::Begin("cc_toolsets_strip", nullptr, kBarFlags)) {
    ImGui::SetCursorScreenPos({left, top});
    // The whole strip is the button; the icon near its top is only painted on it.
    const bool clicked = ImGui::InvisibleButton("ts_expand", {kToolsetsStripWidth, height});
    icon_in_square(ImGui::GetWindowDrawList(), left + kToolsetsStripWidth / 2, top + 14, 14, kIconExpand);
    icon_tab_button(app.control, clicked, "Expand Tool Sets", std::nullopt, false);
    hover_text("Tool Sets");
    if (clicked) (void)run_command_from_ui(app, "ui.toggle.toolsets", base::JsonValue(nlohmann::json{{"on", true}}));
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  // Outside the condition on purpose: the room is taken even in a frame where Begin reports that
  // the contents need no drawing.
  left += kToolsetsStripWidth;
  width -= kToolsetsStripWidth;
}

}  // namespace quodra::ui
