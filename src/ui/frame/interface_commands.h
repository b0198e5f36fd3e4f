// The interface's own commands that change its stored settings: theme, animations, save
// format and version, interface language, recent files, the bars and palettes that the
// shell's flags do not hold, Reset Palettes, the dialog ids and the workspace switches.
// Ids it does not know are left to the shell's own table and then to the session.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "ui/shell/ui_command_result.h"
#include "ui/shell/workspace_switches.h"

namespace quodra::ui {

struct AppState;
struct DesktopSettings;
struct UiState;

/// What the handler keeps beside the settings.
struct InterfaceCommandState {
  SwitchPrompt prompt = SwitchPrompt::None;
  /// The names the "auto" language follows (`interface_locale_candidates`).
  std::vector<std::string> locale_candidates;
};

UiCommandResult interface_command(AppState& app, DesktopSettings& settings, InterfaceCommandState& state,
                                  std::string_view id, const base::JsonValue& params);

/// The check mark of a menu entry that shows a stored setting (theme, animations, save
/// format and version, the palettes, tool bar and system cursor, a panel in the layout);
/// none for other ids.
std::optional<bool> interface_checked_state(const UiState& ui, std::string_view id);

/// Reset Palettes: every setting back to its default except the menu bar, the save
/// defaults, animations, theme and language; the current workspace kind, the other
/// kind's arrangement and the ribbon tab are kept, with the kind's default arrangement.
void reset_palettes(UiState& ui);

}  // namespace quodra::ui
