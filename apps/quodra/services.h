// Where the interface's services (documents and tabs, autosave, stored preferences,
// theme, fonts and translation) are wired into the frame.
#pragma once

#include <memory>

#include "ui/settings/env_settings.h"

namespace quodra::ui {
struct AppState;
struct DesktopSettings;
struct InterfaceFlags;
}  // namespace quodra::ui

namespace quodra::app {

/// `settings` are the run's stored preferences: the frame's look follows them, the theme
/// commands change them and the documents keep the recent files in them.
void install_shell_services(ui::AppState& app, const ui::EnvSettings& env, std::shared_ptr<ui::DesktopSettings> settings);

/// The switches of the interface flow both ways between the stored record and the frame:
/// in at start, out before every save of the record.
void flags_from_settings(const ui::DesktopSettings& settings, ui::InterfaceFlags& flags);
void flags_into_settings(const ui::InterfaceFlags& flags, ui::DesktopSettings& settings);

}  // namespace quodra::app
