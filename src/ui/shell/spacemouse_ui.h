// The interface side of the 3D mouse: its status as the interface shows it, the
// commands that calibrate it and move the view with it, and its settings window.
// The device itself is read on a thread of its own by the program (apps/quodra).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;

enum class SpaceMouseStatus : std::uint8_t {
  Unavailable,
  NotFound,
  Calibrating,
  Connected,
  Busy,
  Disconnected,
  StartFailed,
};

/// The name a status goes by in structured replies: "unavailable", "searching",
/// "calibrating", "connected", "openFailed", "disconnected" or "error".
std::string_view spacemouse_status_name(SpaceMouseStatus status);
/// The English text of a status (translated when shown).
std::string_view spacemouse_status_text(SpaceMouseStatus status);

/// What the interface keeps of the 3D mouse: its copies of the reader's status, the
/// calibration asked for in the interface (taken by the next frame step). The settings
/// window is open while the dialog name is "spacemouse".
struct SpaceMouseUi {
  SpaceMouseStatus status = SpaceMouseStatus::Unavailable;
  std::optional<std::string> device_name;
  std::optional<std::string> message;
  bool calibrate_requested = false;
};

/// `ui.spacemouse` (with null arguments names the settings window as the dialog to show,
/// replacing any other; with {"settings": …}
/// checks and replaces the settings; either way answers {"settings", "status", "device",
/// "detail"}), `ui.spacemouse.calibrate` and `ui.spacemouse.navigate`
/// {"pan": [x, y], "zoom": factor}: the view moves by the pan in fractions of the visible
/// width and height and its height is divided by the factor, outside the view history;
/// it answers {"center": [x, y], "height": h}, or null while navigation is turned off.
/// NotHandled for other ids.
UiCommandResult spacemouse_command(AppState& app, UiState& ui, SpaceMouseUi& mouse, SpaceMouseSettings& settings,
                                   std::string_view id, const base::JsonValue& params);

/// The "3D Mouse" settings window for one frame; its close button clears `open`.
void spacemouse_settings_window(AppState& app, SpaceMouseUi& mouse, SpaceMouseSettings& settings, bool& open);
/// The dialog host's "spacemouse": the program's settings window (`spacemouse_window` of
/// the services); a program without one closes the name at once.
void show_spacemouse_settings(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
