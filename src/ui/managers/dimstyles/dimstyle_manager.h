// The Dimension Style Manager: one window whose body is the style list, the first step
// of a new style, the edit pages of a working copy, or the comparison of two styles.
// Every change it asks for is a catalog command queued while the window is drawn and run
// after it, so that it is undone, scripted and logged like a typed one.
#pragma once

#include "ui/managers/dimstyles/dimstyle_state.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// The dialog "dimstyle".
void show_dimstyle_manager(AppState& app, UiState& ui, bool& keep_open);

/// The manager's state of the current interface context (for tests and the window).
DimStyleManagerState& dimstyle_manager_state();

/// The Create step's rows, its notice and its Continue and Cancel buttons.
void show_dimstyle_create_step(AppState& app, const doc::Drawing& drawing, DimStyleManagerState& state);

}  // namespace quodra::ui
