// The settings of one run of the desktop program in one place, with the three calls the
// program makes: at start (after the environment was read and the workspace restored),
// every frame (the workspace file) and on its regular saves and at exit (the stored
// profile, preferences and the user's command aliases).
//
//   EnvSettings env = read_env_settings();           // first thing at start
//   apply_env_settings(env);                         // settings folder, fonts
//   RestoredWorkspace restored = restore_workspace(env.config_dir);   // before the window
//   ... create the window and the session ...
//   AppStorage store = AppStorage::open(env.config_dir);   // the program's one store
//   DesktopSettings settings = start_desktop_settings(env, std::move(restored), session, store);
//   for each notice in settings.start_notices: show it; each line of start_stderr: print it
//   every frame, after the logic:  WorkspaceReport r = settings.persist_workspace(now, false);
//   every 30 s and at exit:        settings.store(session, store); store.flush();
//                                  (at exit also persist_workspace(now, true))
//
// The main window's place is read from the store before the window is made
// (`stored_main_window`), so that it opens where the user left it.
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

inline constexpr std::string_view kMainWindowKey = "vantel.window";

/// The main window as the user left it, in screen pixels: the inner rectangle it has
/// (or, while maximized, the one it restores to) and whether it was maximized.
struct MainWindowState {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  friend bool operator==(const MainWindowState&, const MainWindowState&) = default;
};

/// The stored main window; none when the store has none or a value the program cannot
/// place a window by, which then opens as on a first start (the value is not an error
/// the user has to hear of: the next save replaces it).
std::optional<MainWindowState> stored_main_window(const AppStorage& storage);

struct DesktopSettings {
  UiState ui;
  AppPrefs prefs;
  AppOptions options;
  bool system_cursor_at_start = false;
  /// Where the main window is, kept up to date by the program; stored when set.
  std::optional<MainWindowState> main_window;
  WorkspaceFile workspace_file;
  std::optional<std::string> last_workspace_error;
  /// What to tell the user once the window is up, and the lines for standard error.
  std::vector<std::string> start_notices;
  std::vector<std::string> start_stderr;

  /// Saves workspace.json when due (see persist_workspace in workspace_file.h).
  WorkspaceReport persist_workspace(MonotonicTime now, bool at_exit);
  /// Puts the profile, the preferences and the user's command aliases into the store; its
  /// flush writes them.
  void store(const engine::Session& session, AppStorage& storage) const;
};

/// Installs the restored arrangement (or, on a first start, the ribbon workspace),
/// applies the stored profile to the options and the session's drafting settings, then
/// the stored preferences. The store is the program's own (other parts keep their keys in
/// it too), so one writer owns the file.
DesktopSettings start_desktop_settings(const EnvSettings& env, RestoredWorkspace restored, engine::Session& session,
                                       AppStorage& storage);

}  // namespace quodra::ui
