// The Hatch and Gradient dialog (titled Hatch Edit when it changes existing hatches):
// HATCH, GRADIENT and HATCHEDIT without arguments open it; its picks are made on the
// canvas by HATCHPICK while it hides, and OK sends one hatch, gradient or hatchedit call.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/dialogs/hatch/hatch_dialog_state.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// The dialog's name among the interface's dialogs.
inline constexpr std::string_view kHatchDialogName = "hatch";

/// False without a drawing, or when its HPDLGMODE reads as the integer 0.
bool hatch_dialog_enabled(const AppState& app);

/// A new dialog for the current drawing and space, replacing any earlier one.
void open_hatch_dialog(AppState& app, UiState& ui, bool gradient_page);
/// Hatch Edit for the hatches in the selection; without one, a pick of the hatch to edit.
void open_hatch_edit(AppState& app, UiState& ui);

/// Hides the dialog and starts HATCHPICK for the action (points, objects, origin, hatch).
void start_hatch_pick(AppState& app, UiState& ui, HatchAction action);
/// Once a frame: takes a finished pick over and shows the dialog again.
void resume_hatch_dialog(AppState& app, UiState& ui);
/// Runs OK's command; true when the dialog is to close (done, or nothing to do).
bool apply_hatch_dialog(AppState& app);

/// One frame of the dialog while it is the open one.
void show_hatch_dialog(AppState& app, UiState& ui, bool& keep_open);

/// The dialog's body: its two columns, the last error and the OK and Cancel row. The
/// controls edit the state and report an action.
void hatch_dialog_body(AppState& app, HatchDialogState& state, HatchAction& action);

/// HATCH, H, BH, GRADIENT, GD, HATCHEDIT and HE without arguments open the dialog; any
/// other id, or arguments, are not the dialog's.
UiCommandResult hatch_dialog_command(AppState& app, UiState& ui, std::string_view id, const nlohmann::json& params);

}  // namespace quodra::ui
