// The interface's own commands (palettes, bars, theme, workspace, window actions): their
// table with titles, menu paths and shortcuts, and what a menu entry needs to know of
// any command id, interface or engine: whether it is enabled and whether it is checked.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quodra::ui {

struct AppState;

struct UiCommand {
  std::string_view id;
  std::string_view title;
  std::array<std::string_view, 4> menu_path{};  ///< labels, the last one the entry's own; empty ones unused
  std::string_view shortcut;
};

extern const std::array<UiCommand, 70> UI_COMMANDS;

const UiCommand* find_ui_command(std::string_view id);

/// Ids the interface answers even while the assistant works.
bool is_ui_command_id(std::string_view id);
/// `pan`, `zoom`, the 3D-mouse navigation and ids under `pan.` and `zoom.`.
bool is_view_navigation_id(std::string_view id);

bool ui_command_enabled(const AppState& app, std::string_view id);
/// The check mark of a toggle entry; none for ids that are not toggles.
std::optional<bool> ui_command_checked_state(const AppState& app, std::string_view id);

/// The UI thread's nested-command flag: set while the menus run a command on the
/// assistant's behalf.
bool nested_command_flag();
void set_nested_command_flag(bool on);

/// Whether the window's chrome (document tabs, quick-access toolbar) waits, dimmed, for a
/// modal dialog: one is shown, and neither the control channel nor a resumed routine is
/// working through it.
bool chrome_waits_for_dialog(const AppState& app);

}  // namespace quodra::ui
