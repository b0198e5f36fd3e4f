// The main window's menu bar: its menus built anew every frame from the command
// catalog's menu paths, the interface's own entries and the recent drawings; the strip
// that draws them; and the road by which an id chosen in a menu, a button or a shortcut
// menu is run, with the few ids that a choice in the interface treats apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/menus/menu_tree.h"

namespace quodra::ui {

struct AppState;

/// The twelve menus of `build_menu_tree` with "Open Recent" in File; while the assistant
/// works (and no call on its behalf runs) only interface ids stay enabled.
std::vector<MenuNode> build_menu_model(const AppState& app);

/// Puts the "Open Recent" submenu into File, right after its first `open` entry (at the
/// start when there is none): one entry `ui.recent.N` per path, newest first, then
/// "Clear Recent Files", enabled only when there is something to clear.
void insert_open_recent(std::vector<MenuNode>& menus, const std::vector<std::string>& recent);

/// Disables every entry, at any depth, whose id the interface does not answer itself.
void disable_engine_menu_entries(std::vector<MenuNode>& entries);

/// Once a frame while the in-window menu bar is shown: draws it and runs the entry
/// chosen, at most one a frame. The entries are built (`build_menu_model`) only in a frame
/// in which a menu is open.
void show_menu_bar(AppState& app);

/// Runs an id chosen in the interface. `xref` closes the external references palette
/// when it is open; `ui.toggle.razivoduz` goes through `run_structured_or_ui`; `pan`
/// pans inside a running command (not for the user while the assistant works); anything
/// else drops the command line's unsent text and starts as a typed command would.
void ui_run_command_id(AppState& app, std::string_view id);

/// The structured call of the id with no arguments, its "message" on the command line;
/// an id the engine refuses (an interface id is no catalog command) goes to the
/// interface instead, whose answer is dropped.
void run_structured_or_ui(AppState& app, std::string_view id);

/// A choice of a text field's menu: while a text field holds the keyboard, undo, redo,
/// select all, cut, copy and paste reach the field as its own keys in the next frame and
/// not the drawing; otherwise, and for every other id, `ui_run_command_id`. Needs the
/// toolkit's current context.
void run_menu_id_with_text_focus(AppState& app, std::string_view id);

}  // namespace quodra::ui
