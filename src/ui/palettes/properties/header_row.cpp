/*
 * Draws the palette's top row and records what the user asks for instead of running it. A complete
 * command with its arguments goes into the header command slot, and the name of something to start
 * goes into the header start slot. The summary box opens a popup that lists the groups of the
 * selection, and a choice there becomes a command as well. The caller supplies the summary text,
 * the counts and the PICKADD value, so nothing is kept here between frames.
 */
#include "ui/palettes/properties/header_row.h"

#include <imgui.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/menus/menu_actions.h"
#include "ui/menus/popup_lists.h"
#include "ui/palettes/properties/value_editors.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr std::uint16_t kPickaddIcon = 136, kSelectIcon = 137, kQuickSelectIcon = 138;
constexpr float kButtonSide = 22;

}  // namespace

// With 300 available the field is 220 wide; at 140 or less it stays at 60.
float selection_summary_width(float available) { return std::max(available - 80, 60.0f); }

std::string_view pickadd_tip(std::int64_t pickadd) {
  return pickadd != 0 ? "Toggle PICKADD (on: picks add to the selection)"
                      : "Toggle PICKADD (off: each pick replaces the selection)";
}

bool selection_summary_face(std::string_view text, bool anything_selected) {
  return value_box(text, true, anything_selected);
}

void selection_tools_row(AppState& app, std::string_view text, std::size_t total, std::span<const SelectionGroup> groups,
                         std::int64_t pickadd, PropertyEditSlots& slots) {
  ImGui::PushID("selection_tools");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(3, ImGui::GetStyle().ItemSpacing.y));
  ImGui::Dummy(v2(5, 1));  // with the spacing, a leading gap of 8
  ImGui::SameLine();
  const float width = selection_summary_width(ImGui::GetContentRegionAvail().x);
  ImGui::BeginChild("##summary", v2(width, kValueBoxHeight), false, ImGuiWindowFlags_NoScrollbar);
  const float summary_left = ImGui::GetCursorScreenPos().x;
  const bool clicked = selection_summary_face(text, total > 0);
  // Read before the child window ends, because afterwards the last item is the child itself and no
  // longer the box.
  const float summary_bottom = ImGui::GetItemRectMax().y;
  ImGui::EndChild();
  // The total is tested again here, so that a click on the box with an empty selection opens no
  // popup.
  if (clicked && total > 0) ImGui::OpenPopup("##kinds");
  // Position and size limits apply to the next window begun, so both must come directly before the
  // popup. They put its left edge 5 points inside the summary and make it at least 10 points
  // narrower than the summary, without an upper limit.
  ImGui::SetNextWindowPos(v2(summary_left + 5, summary_bottom));
  ImGui::SetNextWindowSizeConstraints(v2(std::max(width - 10, 1.0f), 0), v2(FLT_MAX, FLT_MAX));
  if (ImGui::BeginPopup("##kinds")) {
    std::vector<SelectTypeEntry> entries;
    for (const SelectionGroup& g : groups) entries.push_back({std::string(g.kind), g.handles});
    std::optional<RunWithArguments> chosen;
    select_by_type_list(app, entries, chosen);
    if (chosen) {
      slots.header_command = CommandCall{std::move(chosen->id), std::move(chosen->params)};
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  // The new value keeps only the flipped lowest bit: 0 becomes 1, 1 becomes 0.
  if (text_button_with_tip(app.control, kPickaddIcon, kButtonSide, pickadd_tip(pickadd), pickadd != 0))
    slots.header_command = CommandCall{"setvar", nlohmann::json{{"name", "PICKADD"}, {"value", (pickadd & 1) ^ 1}}};
  ImGui::SameLine();
  if (text_button_with_tip(app.control, kSelectIcon, kButtonSide, "Select Objects", false))
    slots.header_start = "select";
  ImGui::SameLine();
  if (text_button_with_tip(app.control, kQuickSelectIcon, kButtonSide, "Quick Select", false))
    slots.header_start = "ui.dialog.qselect";
  ImGui::PopStyleVar();
  ImGui::PopID();
}

}  // namespace quodra::ui
