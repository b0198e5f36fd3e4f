#include "desktop_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "desktop_app.h"
#include "engine/cmd/families.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/files/atomic_write.h"
#include "engine/files/settings_folder.h"
#include "engine/plotting/printer_hooks.h"
#include "logging.h"
#include "update_helper.h"
#include "ui/shell/app_state.h"
#include "ui/settings/env_settings.h"
#include "ui/shell/failure.h"

namespace quodra::app {

namespace {

std::optional<std::string> env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

int desktop_main(int argc, char** argv) {
  ui::mark_program_start();
  std::signal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit then fails with EFBIG, and the save reports it and
  // removes its temporary file, instead of the process being killed mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  // Once the window loop runs, close signals are taken by its watcher and end the
  // program through the close flow, after any save. Before that, or in a thread that
  // did not block them, such a signal ends the program at once: without the temporary
  // file of a save in flight.
  engine::remove_temp_files_on_termination_signals();
  std::shared_ptr<LogSink> sink = init_logging();
  install_panic_hook();
  ui::install_terminate_handler();

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A helper start finishes a self-update and ends, before any window opens.
  if (std::optional<int> status = finish_update_if_asked(args)) return *status;
  auto parsed = parse_launch_args(args, env_value);
  if (!parsed) {
    std::FILE* out = parsed.error().status == 0 ? stdout : stderr;
    std::fputs(parsed.error().text.c_str(), out);
    std::fflush(out);
    return parsed.error().status;
  }
  const ui::EnvSettings env = ui::read_env_settings();
  std::optional<std::filesystem::path> state_dir = state_folder(env_value, env);

  if (sink) {
    if (!state_dir) {
      sink->stop();
      log(Level::Warn, kAppLogTarget, "no log file: no settings directory (an empty VANTEL_CONFIG_DIR turns it off)");
    } else if (auto path = sink->open_file(*state_dir / "logs"); !path) {
      log(Level::Warn, kAppLogTarget, fmt::format("no log file: {}", path.error()));
    } else {
      log(Level::Info, kAppLogTarget,
          fmt::format("quodra {} (linux x86_64), log file {}", program_version_text(), path->string()));
    }
  }

  engine::install_command_families();
  // The drawing formats by extension, the same ones quodra-cli installs.
  engine::install_drawing_hooks();
  engine::install_system_printers();

  ui::apply_env_settings(env);
  // Crash reports are kept with the plotters and plot styles, in the engine's settings
  // folder; without one the program keeps none.
  if (auto settings = engine::engine_settings_folder()) ui::install_crash_report_hook(*settings / "crash-reports");

  StartupState startup{std::move(*parsed), env, state_dir, env.vsync != ui::Switch::On, env.msaa ? 4 : 1};
  LoopResult result = run_window_loop(std::move(startup));
  if (result.failure == LoopFailure::None) return 0;
  if (result.failure == LoopFailure::Gpu && env.msaa && restart_without_msaa(args)) return 0;
  std::fputs(fmt::format("Error: {}\n", result.text).c_str(), stderr);
  return 1;
}

}  // namespace quodra::app
