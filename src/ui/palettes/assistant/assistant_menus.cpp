/*
 * Draws pop-up bodies afresh each frame and reports clicks without acting on them. The settings
 * body appends panel actions to the caller's list, which the panel carries out after drawing; the
 * edit body stores a command word, which the panel runs once the text box has the focus again.
 * Both need their pop-up already begun.
 */
#include "ui/palettes/assistant/assistant_menus.h"

#include <imgui.h>

#include <algorithm>

#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr float kSettingsMenuWidth = 200.0f;

// True only in the frame of the click; the translated caption also names the entry for
// observation.
bool menu_entry(AppState& app, const char* label, bool enabled) {
  const std::string caption = tr_string(label);
  const bool clicked = gui::MenuItem(caption.c_str(), nullptr, false, enabled);
  observe_last_item(app.control, caption, "menuitem", enabled);
  return clicked && enabled;
}

}  // namespace

void steps_per_instruction_row(AppState& app, std::uint32_t steps, std::vector<AssistantPanelAction>& actions) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Steps per instruction"));
  ImGui::SameLine();
  // A stored value outside the range shows at its nearest end, 99 as 60, but no action is queued
  // until the user changes it.
  std::uint32_t value = std::clamp(steps, kFewestSteps, kMostSteps);
  ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x));
  // At 0.2 per pixel, a 10-pixel drag moves the value by 2; the clamp flag also bounds typed
  // numbers.
  const bool changed = ImGui::DragScalar("##vt-assistant-steps", ImGuiDataType_U32, &value, 0.2f, &kFewestSteps,
                                         &kMostSteps, "%u", ImGuiSliderFlags_AlwaysClamp);
  observe_last_item(app.control, tr_string("Steps per instruction"), "drag");
  if (changed) actions.push_back(panel_action::SetStepLimit{std::clamp(value, kFewestSteps, kMostSteps)});
}

void assistant_settings_menu(AppState& app, const AssistantMenuSettings& settings,
                             std::vector<AssistantPanelAction>& actions) {
  // Holds the pop-up open to this width, since the drag field below only fills what is available.
  ImGui::Dummy(ImVec2(kSettingsMenuWidth, 0));
  steps_per_instruction_row(app, settings.steps, actions);
  if (menu_entry(app, "Account\xE2\x80\xA6", true)) {
    actions.push_back(panel_action::OpenAccountOptions{});
    ImGui::CloseCurrentPopup();
  }
  ImGui::Separator();
  if (menu_entry(app, "Turn off Scrivel", settings.on)) {
    actions.push_back(panel_action::SwitchOff{});
    ImGui::CloseCurrentPopup();
  }
}

std::array<InputMenuEntry, 4> input_menu_entries(bool selection, bool editable) {
  // Cut needs both conditions because it changes the text; a read-only box with a selection still
  // offers Copy.
  return {{{"Cut", "cutclip", selection && editable},
           {"Copy", "copyclip", selection},
           {"Paste", "pasteclip", editable},
           {"Select All", "selectall", true}}};
}

void assistant_input_menu(AppState& app, bool selection, bool editable, std::optional<std::string>& word) {
  // Without a click `word` keeps its old value, so callers pass it in empty.
  for (const InputMenuEntry& e : input_menu_entries(selection, editable))
    if (menu_entry(app, e.label, e.enabled)) word = e.word;
}

std::pair<bool, dock::ScreenRect> assistant_copy_button(AppState& app, bool enabled) {
  const bool clicked = panel_button(app, "Copy", enabled);
  // Read before another item is drawn, as these describe the latest one.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  return {clicked, dock::ScreenRect{min.x, min.y, max.x, max.y}};
}

}  // namespace quodra::ui
