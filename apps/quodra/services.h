// Where the interface's services (documents and tabs, autosave, stored preferences,
// theme, fonts and translation) are wired into the frame.
#pragma once

#include "ui/settings/env_settings.h"

namespace quodra::ui {
struct AppState;
}

namespace quodra::app {

void install_shell_services(ui::AppState& app, const ui::EnvSettings& env);

}  // namespace quodra::app
