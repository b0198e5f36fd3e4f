// What the application menu, the title row, the ribbon and their popups choose during a
// frame: each choice is queued as a MenuAction and carried out after the panel that
// made it has been drawn, so that no command runs in the middle of a widget's drawing.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {

struct AppState;

/// An id with JSON arguments, run as a structured call.
struct RunWithArguments {
  std::string id;
  base::JsonValue params;
};
/// An id started as a typed command would be (an interface id, or a catalog command that
/// asks for its input).
struct RunId {
  std::string id;
};
using MenuAction = std::variant<RunWithArguments, RunId>;
using MenuActions = std::vector<MenuAction>;

/// Carries the queued actions out in order and empties the list; a refusal ends in the
/// command-line history as a typed command's does.
void run_menu_actions(AppState& app, MenuActions& actions);

/// What a toggle state of `ui_command_checked_state` is: on, off, or not a toggle.
enum class ToggleState { Off, On, NotToggle };
ToggleState toggle_state(const AppState& app, std::string_view id);

/// The action for a click on a button or entry showing `id`: the in-window menu bar is
/// flipped by value, an open palette is closed through the dock, anything else runs as it is.
MenuAction toggle_command_action(std::string_view id, ToggleState state);

/// The hover text of a command button: the translated label, and for a catalog command a
/// second line with its name as typed (LINE for `line`, LAYER for `-layer`).
std::string command_tooltip_text(std::string_view id, std::string_view label);

/// The two workspace choices of an open menu; the chosen one is queued.
void show_workspace_choice(WorkspaceKind current, MenuActions& actions);

}  // namespace quodra::ui
