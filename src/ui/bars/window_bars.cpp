/*
 * Draws the strip that holds the title toolbar and the button that adds a layout, and cuts
 * captions to a single row. The strip sets up only its window and separator, then hands its
 * rectangle to `show_title_bar_and_toolbar` with a title height of 0, so no title row is drawn
 * there. The caption cutting stands apart and uses no application state.
 */
#include "ui/bars/window_bars.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include "ui/bars/bar_popups.h"
#include "ui/bars/title_toolbar.h"
#include "ui/look/command_icons.h"
#include "ui/look/elide_text.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {
constexpr std::uint16_t kIconNewLayout = 112;
}  // namespace

void show_title_toolbar_frame(AppState& app) {
  const Palette palette = theme_palette();
  ImGuiViewport* vp = ImGui::GetMainViewport();
  // A window takes these values when it begins, so they are pushed before it; the three style
  // variables and one colour must be popped again below.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(palette[palette_index::kWindowFill]));
  if (ImGui::BeginViewportSideBar("vi_redud_ividove", vp, ImGuiDir_Up, kTitleToolbarHeight, kBarFlags)) {
    observe_current_window(app.control, "Title Toolbar", "toolbar");
    const ImVec2 o = ImGui::GetWindowPos();
    const float w = ImGui::GetWindowWidth();
    // The separator along the edge facing the drawings.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(o.x, o.y + kTitleToolbarHeight - 1),
                                        ImVec2(o.x + w, o.y + kTitleToolbarHeight - 1),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    show_title_bar_and_toolbar(app, o.x, o.y, o.x + w, 0, kTitleToolbarHeight);
  }
  // ImGui wants `End` for each window begun, even when beginning it returned false, so it stands
  // outside the `if`.
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

SingleLineLabel single_line_label(std::string_view text, float size, float max_width) {
  // A line break ends the row as the edge does: the row goes on with the ellipsis.
  const std::string_view row = text.substr(0, text.find('\n'));
  // Text after a line break was dropped, so the label counts as shortened even when the row itself
  // would fit: "Top\nBottom" becomes "Top…".
  if (row.size() < text.size()) return {elide_single_line(std::string(row) + "\u2026", size, max_width).text, true};
  ElidedText cut = elide_single_line(text, size, max_width);
  return {std::move(cut.text), cut.cut};
}

void new_layout_button(AppState& app, float& x, float y, std::optional<std::string>& made) {
  // The corners are taken before `x` moves on by the 16-point button and a 6-point gap; that
  // happens with or without a click, so what follows keeps its place.
  const ImVec2 min(x, y + 5), max(x + 16, y + 21);
  x += 22;
  ImGui::SetCursorScreenPos(min);
  const bool clicked = ImGui::InvisibleButton("layout_plus", ImVec2(16, 16));
  paint_command_icon(ImGui::GetWindowDrawList(), min.x + 2, min.y + 2, max.x - 2, max.y - 2, kIconNewLayout, false);
  icon_tab_button(app.control, clicked, "New layout", std::nullopt, false);
  item_hover_text(tr("New layout"));
  if (!clicked) return;
  auto result = run_command_from_ui(app, "layout.new", nlohmann::json::object());
  if (!result) return;
  const nlohmann::json& j = result->get();
  // A result without a name in text form leaves `made` as it was, just as a failed command does.
  if (j.is_object() && j.contains("name") && j["name"].is_string()) made = j["name"].get<std::string>();
}

}  // namespace quodra::ui
