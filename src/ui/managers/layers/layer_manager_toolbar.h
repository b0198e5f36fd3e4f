// The Layer Properties Manager's toolbar row (new, delete and current layer, the layer
// states and the layer search) and its status line. The toolbar queues commands and
// edits the manager's state; it never changes the drawing itself.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/layer.h"
#include "ui/look/theme.h"
#include "ui/managers/layers/layer_manager_model.h"

namespace quodra::ui {

struct AppState;

struct LayerToolbarInput {
  AppState& app;
  std::span<const doc::Layer> layers;
  PendingCommands& pending;
  LayerManagerState& state;
  std::span<const std::string> state_names;  ///< saved layer states, in stored order
  Rgba secondary_text;
};

void show_layer_manager_toolbar(const LayerToolbarInput& in);

/// "Layers displayed: ..." in the secondary text colour, the line's one label. A refused
/// command says why on the command line, and a refused cell is outlined.
void show_layer_status_line(std::size_t shown, std::size_t total, std::string_view current_layer,
                            Rgba secondary_text);

// What the toolbar's buttons do, apart from drawing them.
/// `layer.new` with the first free "LayerN", selected and opened for renaming.
void request_new_layer(std::span<const doc::Layer> layers, LayerManagerState& state, PendingCommands& pending);
/// `layerstate.save` with the trimmed new state name, made the selected state; nothing
/// for a blank name.
void request_save_state(LayerManagerState& state, PendingCommands& pending);
/// `layerstate.delete` of the selected state, which is cleared.
void request_delete_state(LayerManagerState& state, PendingCommands& pending);

/// The combo box list of saved layer states; with none, "No saved layer states".
void layer_state_list(std::span<const std::string> names, std::optional<std::string>& chosen, Rgba empty_label);

}  // namespace quodra::ui
