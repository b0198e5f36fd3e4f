/*
 * Draws the contents of two small canvas pop-ups and reports each item to the observer straight
 * after drawing it, since that call describes the toolkit's last item. Choices leave through
 * reference parameters; only carry_out_ucs_icon_menu runs a command.
 */
#include "ui/canvas/canvas_popups.h"

#include <imgui.h>

#include <nlohmann/json.hpp>

#include "ui/look/observed_widgets.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

bool grip_list_values(AppState& app, std::span<const std::string> values, std::string& current) {
  bool changed = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The index serves as id, so two equal values remain separate items.
    ImGui::PushID(static_cast<int>(i));
    // Taken before the click is handled, so the clicked value is still reported unselected in that
    // frame.
    const bool selected = values[i] == current;
    if (gui::Selectable(values[i].c_str(), selected)) {
      current = values[i];
      changed = true;
    }
    ImGui::PopID();
    observe_last_item(app.control, values[i], "option", true, selected);
  }
  return changed;
}

void ucs_icon_menu(AppState& app, bool& hide) {
  // The menu's three texts are shown as written, in every interface language.
  gui::RadioButton("World (WCS)", true);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("Quodra draws in the World Coordinate System; user coordinate systems aren't available yet.");
  observe_last_item(app.control, "World (WCS)", "radio", true, true);
  ImGui::Separator();
  if (gui::Button("Hide UCS Icon")) {
    // Only ever set here, never cleared, so the caller must pass it in as false.
    hide = true;
    ImGui::CloseCurrentPopup();
  }
  observe_last_item(app.control, "Hide UCS Icon", "button");
}

void carry_out_ucs_icon_menu(AppState& app, bool hide) {
  // Hide sets the icon off outright rather than toggling it.
  if (hide) (void)run_command_from_ui(app, "ui.toggle.ucsicon", nlohmann::json{{"on", false}});
}

}  // namespace quodra::ui
