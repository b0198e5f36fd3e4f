// The autosave worker: one thread per autosave, holding a share of the drawing.
#include "engine/files/autosave.h"

#include <exception>

#include "engine/files/autosave_log.h"
#include "engine/files/guarded_files.h"
#include "engine/log/engine_log.h"

namespace quodra::engine {

std::expected<void, std::string> write_autosave_dxf(const std::filesystem::path& path, const AutosaveWriter& writer,
                                                    const AutosaveState& state) {
  auto text = writer(state, "autosave.dxf");
  if (!text) return std::unexpected(text.error());
  if (path.has_parent_path())
    if (auto made = create_folder_unless_assistant(path.parent_path()); !made)
      return std::unexpected(made.error().message);
  if (auto written = write_file_atomic(path, *text); !written) return std::unexpected(written.error().message);
  return {};
}

bool autosave_job(std::filesystem::path path, AutosaveWriter writer, AutosaveState state) {
  auto result = write_autosave_dxf(path, writer, state);
  if (result) {
    if (log_enabled(LogLevel::Info)) log_record(LogLevel::Info, kAutosaveLogTarget, "autosaved " + path.string());
  } else if (log_enabled(LogLevel::Warning)) {
    log_record(LogLevel::Warning, kAutosaveLogTarget, "autosave " + path.string() + ": " + result.error());
  }
  state.reset();  // the job's share of the drawing ends here, not when the thread object goes
  return result.has_value();
}

std::jthread start_autosave(std::filesystem::path path, AutosaveWriter writer, AutosaveState state) {
  return std::jthread([path = std::move(path), writer = std::move(writer), state = std::move(state)]() mutable {
    try {
      autosave_job(std::move(path), std::move(writer), std::move(state));
    } catch (const std::exception& e) {
      log_record(LogLevel::Warning, kAutosaveLogTarget, std::string("autosave failed: ") + e.what());
    } catch (...) {
      log_record(LogLevel::Warning, kAutosaveLogTarget, "autosave failed");
    }
  });
}

}  // namespace quodra::engine
