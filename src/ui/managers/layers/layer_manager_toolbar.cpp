/*
 * Draws the manager's toolbar and its status line, and turns clicks into queued commands. Nothing
 * here edits the drawing: a click appends to the pending commands, while the selection, the rename
 * and the text fields change in the manager's state at once. The request functions hold the steps
 * that touch both, apart from the drawing code, so they also work without a window.
 */
#include "ui/managers/layers/layer_manager_toolbar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "ui/look/combo_box.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/managers/layers/layer_cells.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/layers/layer_rows.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

PendingCommand named(const char* id, std::string_view name) { return {id, nlohmann::json{{"name", name}}, {}, {}}; }

// True only for a click while enabled, so callers may dereference the optional that `enabled` was
// computed from.
bool enabled_button(const char* label, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = gui::Button(tr(label));
  ImGui::EndDisabled();
  return clicked && enabled;
}

// The shared layer search field, at the right end of the row where the row leaves room,
// its 18 points of room just left of it.
void layer_search_field(AppState& app, std::string& search) {
  constexpr float kField = 160, kAfter = 18;
  ImGui::SameLine();
  const float right = ImGui::GetWindowContentRegionMax().x;
  // With the content ending at 900 the cursor goes to 722. If the buttons already reach 800 it
  // stays there, so the field never moves back over them.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - kField - kAfter));
  show_layer_search_field(app, search);
}

}  // namespace

// Selects and starts renaming a layer that exists only once the queued command has run. The edited
// text equals the name, so leaving the field unchanged yields no rename command.
void request_new_layer(std::span<const doc::Layer> layers, LayerManagerState& state, PendingCommands& pending) {
  std::string name = next_new_layer_name(layers);
  pending.push_back(named("layer.new", name));
  state.selected_layer = name;
  state.rename = {name, name};
}

void request_save_state(LayerManagerState& state, PendingCommands& pending) {
  const std::string trimmed(base::trim_unicode(state.new_state_name));
  if (trimmed.empty()) return;
  pending.push_back(named("layerstate.save", trimmed));
  state.selected_state = trimmed;
  state.new_state_name.clear();
}

void request_delete_state(LayerManagerState& state, PendingCommands& pending) {
  if (!state.selected_state) return;
  // The name is copied into the command before the reset empties it; the other order would
  // dereference an empty optional.
  pending.push_back(named("layerstate.delete", *state.selected_state));
  state.selected_state.reset();
}

// Changes `chosen` only on a click, otherwise leaving it as it was. It has to be drawn inside an
// open popup, which a choice closes.
void layer_state_list(std::span<const std::string> names, std::optional<std::string>& chosen, Rgba empty_label) {
  if (names.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(empty_label));
    ImGui::TextUnformatted(tr("No saved layer states"));
    ImGui::PopStyleColor();
    return;
  }
  for (const std::string& name : names) {
    // The name serves as ID scope too, keeping the rows' widget IDs apart.
    ImGui::PushID(name.c_str());
    if (gui::Selectable(name.c_str(), chosen && *chosen == name)) {
      chosen = name;
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

void show_layer_manager_toolbar(const LayerToolbarInput& in) {
  LayerManagerState& s = in.state;
  if (text_button_with_tip(in.app.control, 112, 24, "New Layer", false)) request_new_layer(in.layers, s, in.pending);
  ImGui::SameLine();
  // The button call comes first in the condition: the other way round, the button would vanish
  // whenever no layer is selected.
  if (text_button_with_tip(in.app.control, 114, 24, "Delete Layer", false) && s.selected_layer)
    in.pending.push_back(named("layer.delete", *s.selected_layer));
  ImGui::SameLine();
  if (text_button_with_tip(in.app.control, 86, 24, "Set Current", false) && s.selected_layer)
    in.pending.push_back(named("layer.current", *s.selected_layer));
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Layer State"));
  ImGui::SameLine();
  // May point into the selected state's own string, so it must not be read after the list below,
  // where a choice overwrites that string.
  const char* shown = s.selected_state ? s.selected_state->c_str() : tr("Unsaved Layer State");
  if (begin_combo_box("lpm_states", shown, {.width = 170.0f})) {
    layer_state_list(in.state_names, s.selected_state, in.secondary_text);
    end_combo_box();
  }
  ImGui::SameLine();
  if (enabled_button("Restore", s.selected_state.has_value()))
    in.pending.push_back(named("layerstate.restore", *s.selected_state));
  ImGui::SameLine();
  // The condition is evaluated after the combo box, so a state picked in this frame already
  // counts.
  if (enabled_button("Delete", s.selected_state.has_value())) request_delete_state(s, in.pending);
  ImGui::SameLine();
  layer_text_field("##lpm_new_state", tr("New state name"), s.new_state_name, 120);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("New state name"));
  ImGui::SameLine();
  // Uses the same trimming as the request itself, so the button is enabled just when a click would
  // queue something. The field is drawn before it, so text typed in this frame is included.
  if (enabled_button("Save State", !base::trim_unicode(s.new_state_name).empty())) request_save_state(s, in.pending);
  layer_search_field(in.app, s.filter_text);
}

void show_layer_status_line(std::size_t shown, std::size_t total, std::string_view current_layer,
                            Rgba secondary_text) {
  ImGui::PushStyleColor(ImGuiCol_Text, packed(secondary_text));
  const std::string status = layer_status_text(shown, total, current_layer);
  // Drawn unformatted because a layer name may contain a percent sign. The same string is then
  // reported, so the line is observed as one label.
  ImGui::TextUnformatted(status.c_str());
  observe_text_here(status);
  ImGui::PopStyleColor();
}

}  // namespace quodra::ui
