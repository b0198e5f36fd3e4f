// The desktop program's update panel: "Check for Updates…", the updater driven once a
// frame, the startup prompt of an offer and the check-result window.
#pragma once

#include <memory>

namespace quodra::ui {
struct AppState;
}

namespace quodra::app {


/// Plugs the panel into the shell's interface commands and prompts; the panel lives as
/// long as those services.
void install_update_panel(ui::AppState& app);

}  // namespace quodra::app
