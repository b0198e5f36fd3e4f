// The Layer Properties Manager: the window of the dialog "layers" that lists, filters,
// sorts and edits the layers of the current drawing. It reads the drawing afresh every
// frame and changes it only through the layer commands it queues, run once its window is
// drawn, so one U undoes each edit and the command line echoes it.
#pragma once

#include <span>
#include <string_view>

#include "ui/managers/layers/layer_manager_model.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// The dialog's body: closes itself (clears `keep_open`) when no drawing is open.
void show_layer_manager(AppState& app, UiState& ui, bool& keep_open);

/// The manager's state, made empty the first time.
LayerManagerState& layer_manager_state(AppState& app);

/// Runs the frame's commands in order; the last refusal, with the cell that asked for
/// it, is kept in the state for the grid and the status line (a frame that runs
/// commands and has none refused clears it).
void run_layer_commands(AppState& app, const PendingCommands& pending, LayerManagerState& state);

/// The largest laid-out width of the texts in the interface font, from `start`; widths
/// that are not numbers are ignored.
float max_text_width(std::span<const std::string_view> texts, float start);

}  // namespace quodra::ui
