// The settings of one run of the desktop program in one place, with the three calls the
// program makes: at start (after the environment was read and the workspace restored),
// every frame (the workspace file) and on its regular saves and at exit (the stored
// profile and preferences).
//
//   EnvSettings env = read_env_settings();           // first thing at start
//   apply_env_settings(env);                         // settings folder, fonts
//   RestoredWorkspace restored = restore_workspace(env.config_dir);   // before the window
//   ... create the window and the session ...
//   DesktopSettings settings = start_desktop_settings(env, std::move(restored), session);
//   for each notice in settings.start_notices: show it; each line of start_stderr: print it
//   every frame, after the logic:  WorkspaceReport r = settings.persist_workspace(now, false);
//   every 30 s and at exit:        settings.save(session);   (at exit also persist_workspace(now, true))
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/settings/app_storage.h"
#include "ui/settings/env_settings.h"
#include "ui/settings/options.h"
#include "ui/settings/prefs.h"
#include "ui/settings/workspace_file.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

struct DesktopSettings {
  UiState ui;
  AppPrefs prefs;
  AppOptions options;
  bool system_cursor_at_start = false;
  WorkspaceFile workspace_file;
  std::optional<std::string> last_workspace_error;
  AppStorage storage;
  /// What to tell the user once the window is up, and the lines for standard error.
  std::vector<std::string> start_notices;
  std::vector<std::string> start_stderr;

  /// Saves workspace.json when due (see persist_workspace in workspace_file.h).
  WorkspaceReport persist_workspace(MonotonicTime now, bool at_exit);
  /// Stores the profile and the preferences and writes the store; the error to show.
  std::optional<std::string> save(const engine::Session& session);
};

/// Installs the restored arrangement (or, on a first start, the ribbon workspace),
/// applies the stored profile to the options and the session's drafting settings, then
/// the stored preferences.
DesktopSettings start_desktop_settings(const EnvSettings& env, RestoredWorkspace restored, engine::Session& session);

}  // namespace quodra::ui
