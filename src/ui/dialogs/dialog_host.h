// The interface's dialogs and managers. At most one is open at a time: its short name is
// the UI state's `dialog`, which `ui.dialog.NAME` sets and `ui.dialog.close` clears.
// `show_dialogs` runs once a frame: it draws the tool windows that are always live, then
// the dialog the name selects.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;
struct SurveyDialogs;
struct UiState;

/// Draws a dialog's window this frame. `keep_open` is true on entry, or false when the
/// dialog is cancelled from outside (Escape with the focus in it): the body then does what
/// its window's close button does. The body clears it to ask to be closed (a window's
/// close button does so when it is the window's open flag).
using DialogBody = void (*)(AppState& app, UiState& ui, bool& keep_open);
/// A tool window that is drawn every frame whatever dialog is open (it decides itself
/// whether it shows).
using LiveTool = void (*)(AppState& app, UiState& ui);

struct DialogEntry {
  std::string_view name;  ///< exact, case-sensitive
  DialogBody body = nullptr;
  /// Also takes "NAME:" and a page after it, which the body reads from the whole name.
  bool takes_page = false;
};

/// The dialogs and always-live tools of the program.
std::span<const DialogEntry> dialog_table();
std::span<const LiveTool> live_tools();

/// Whether `ui.dialog.NAME` opens a window.
bool dialog_available(std::string_view name);

/// Before anything else of the frame reads the keys: an Escape press while the focus is
/// in the open dialog's window is taken out of `keys` and cancels the dialog in this
/// frame's `show_dialogs`, so that it does not also cancel the command line's command;
/// an in-place field of the dialog being edited takes it instead.
void take_dialog_escape(AppState& app, std::vector<RawEvent>& keys);


/// The frame's windows: the block attribute tools, the live tools (quick properties
/// first) and the survey import windows, then the dialog from the program's table.
void show_dialogs(AppState& app, UiState& ui, SurveyDialogs& survey);
/// The same over given tables. After the body ran with `keep_open` cleared, the name is
/// cleared only when it is still the one dispatched: a dialog that named a follow-up
/// dialog keeps the new name. A name no entry takes is cleared. The dialogs are modal:
/// while one is shown, the rest of the frame (menus, ribbon, bars, tabs, panels and the
/// canvas) takes no pointer input, and a press outside it leaves the focus in it.
void show_dialogs_from(AppState& app, UiState& ui, std::span<const LiveTool> tools,
                       std::span<const DialogEntry> dialogs);

}  // namespace quodra::ui
