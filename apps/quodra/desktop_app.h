// The desktop program's application object and its window loop: the window with its
// graphics set-up, the interface state around the editing session, and the slots the
// loop calls every frame (raw input, logic, interface), at intervals (save) and at the
// end (exit).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/settings/app_storage.h"
#include "ui/settings/env_settings.h"
#include "launch_args.h"
#include "ui/shell/raw_input.h"
#include "ui/shell/spacemouse_ui.h"

struct SDL_Window;

namespace quodra::ui {
struct AppState;
struct DesktopSettings;
}  // namespace quodra::ui

namespace quodra::app {

struct SpaceMouseHandle;
class MainWindowShell;

/// What the start-up hands to the application's creation.
struct StartupState {
  LaunchArgs args;
  ui::EnvSettings env;
  std::optional<std::filesystem::path> state_dir;  ///< logs, autosave
  bool present_without_vsync = true;
  int sample_count = 4;
  /// The settings store, when it was read before the window was made; else the
  /// application reads it.
  std::optional<ui::AppStorage> store;
};

class DesktopApp {
 public:
  DesktopApp(StartupState startup, SDL_Window* window);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  ui::AppState& state() { return *state_; }
  /// Whether the interface animates, by the stored choice (for the system's, what the
  /// desktop says).
  bool animations_shown() const;
  /// The interface closed the window: the loop ends after this frame.
  bool closing() const { return close_; }
  /// Why the control channel asked for could not be opened; the program then ends.
  const std::optional<std::string>& control_failure() const { return control_failure_; }

  // The slots, in the order the loop calls them.
  /// The frame's events, spread over frames by `frames` as the toolkit must see them.
  void raw_input_hook(std::vector<ui::RawEvent>& events, bool widget_has_focus, ui::InputFrames& frames, double now);
  void logic();
  void ui();
  void save();
  void app_on_exit();

 private:
  void persist_workspace(bool at_exit);
  void note_window_place();

  void spacemouse_step();

  std::unique_ptr<ui::AppState> state_;
  std::shared_ptr<ui::DesktopSettings> settings_;
  SDL_Window* window_;
  std::shared_ptr<MainWindowShell> window_shell_;  ///< what the window's own frame asks of it
  bool close_ = false;
  std::optional<std::string> control_failure_;
  std::filesystem::path control_token_path_;
  std::string last_store_error_;
  ui::SpaceMouseUi spacemouse_ui_;
  std::unique_ptr<SpaceMouseHandle> spacemouse_;  ///< the reader stops when it goes
};

enum class LoopFailure { None, App, Window, EventLoop, Gpu };
struct LoopResult {
  LoopFailure failure = LoopFailure::None;
  std::string text;
};

/// Opens the window and runs frames until it closes.
LoopResult run_window_loop(StartupState startup);

/// The state folder: inside the settings folder when VANTEL_CONFIG_DIR names one,
/// $XDG_STATE_HOME/quodra (else ~/.local/state/quodra) when it is unset, none when the
/// settings folder is off.
std::optional<std::filesystem::path> state_folder(const EnvLookup& env, const ui::EnvSettings& settings);

/// The environment of the restarted program: this one's with VANTEL_MSAA set to 0.
std::vector<std::string> environment_without_msaa(char** environment);
/// Starts the program again with the same arguments and VANTEL_MSAA=0, without waiting.
bool restart_without_msaa(const std::vector<std::string>& args);

}  // namespace quodra::app
