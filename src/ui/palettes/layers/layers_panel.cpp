/*
 * Draws one frame of the panel and runs the commands that frame's clicks asked for. While drawing,
 * the row helpers only record requests in the slots; the toolbar's command runs before the drawing
 * is read, the others after the scroll area has ended. Results gather in a PanelRuns, which at the
 * end updates the refusal text kept between frames. A refused click is therefore explained in the
 * next frame drawn, not in its own.
 */
#include "ui/palettes/layers/layers_panel.h"

#include <imgui.h>

#include <expected>

#include <nlohmann/json.hpp>

#include "engine/session/session.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/menus/shortcut_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/layers/layer_rows.h"
#include "ui/palettes/panel_title.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

constexpr std::size_t kLayerFieldFill = 12, kRefusalText = 31;

// The commands a frame of the panel runs; the refusals among them are shown until a
// later frame's commands all succeed.
struct PanelRuns {
  AppState& app;
  bool ran = false;
  std::string refusal;

  void note(const std::expected<base::JsonValue, std::string>& r) {
    ran = true;
    // Refusals of one frame are joined, one per line, and a success beside them does not remove
    // them.
    if (!r) refusal = refusal.empty() ? r.error() : refusal + "\n" + r.error();
  }
  void tool(const std::string& id) {
    // These ids give no result to note, so ran stays false and a refusal already on show remains.
    if (id.starts_with("ui.")) return start_command_from_ui(app, id);
    note(run_command_from_ui(app, id, base::JsonValue(nlohmann::json::object())));
  }
  void call(const RunWithArguments& c) { note(run_command_from_ui(app, c.id, c.params)); }
  void finish(LayersPanelState& state) {
    // When every noted command succeeded this moves an empty text in, which clears the message; a
    // frame that ran nothing keeps it.
    if (ran) state.refusal = std::move(refusal);
  }
};

}  // namespace

void show_layers_panel(AppState& app, UiState& ui, LayersPanelState& state, const dock::ScreenRect& region) {
  // The negated form also turns away a NaN size. Returning here is before the scroll area begins,
  // so no EndChild is owed.
  if (!(region.width() > 0) || !(region.height() > 0)) return;
  const Palette palette = theme_palette();
  const Rgba fill = palette[kLayerFieldFill], text = palette[palette_index::kText];
  LayerPanelSlots slots;
  PanelRuns runs{app};
  if (begin_panel_body("dock-layers", region)) {
    observe_current_window(app.control, "Layers", "panel");
    panel_title("Layers");
    layer_toolbar_row(app, slots.tool_command);
    // The tool runs before the layers are read, so that the rows show what it did.
    if (slots.tool_command) runs.tool(*slots.tool_command);
    vertical_gap(4);
    const engine::DocumentSlot* doc = app.session.current_document();
    if (doc && doc->drawing) {
      const std::vector<LayerListEntry> entries = layer_list(*doc->drawing);
      const std::string current_name = current_layer_name(*doc->drawing);
      current_layer_field(app, fill, text, find_layer_entry(entries, current_name), entries, current_name, slots);
      vertical_gap(4);
      layer_state_field(fill, text);
      vertical_gap(4);
      layer_list_toggle(app, ui.show_layer_list, ui.show_layer_list ? "Hide Layer List" : "Show Layer List", text);
      if (!state.refusal.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[kRefusalText]));
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(state.refusal.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        observe_last_item(app.control, state.refusal, "text");
      }
      if (ui.show_layer_list) {
        vertical_gap(2);
        layer_list_rows(app, entries, current_name, slots);
      }
    }
  }
  ImGui::EndChild();
  if (slots.new_current) runs.call(layer_current_call(*slots.new_current));
  if (slots.flag_change) runs.call(layer_flag_call(*slots.flag_change));
  // A layer command of the menu shows its refusal under the fields, as the rows' do.
  if (slots.menu_action) {
    // Only actions that map to a command with arguments report through runs; the others leave the
    // refusal untouched.
    if (const std::optional<RunWithArguments> call = menu_action_call(*slots.menu_action))
      runs.call(*call);
    else
      run_menu_action(app, *slots.menu_action);
  }
  runs.finish(state);
}

}  // namespace quodra::ui
