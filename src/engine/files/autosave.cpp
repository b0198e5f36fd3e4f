// The autosave job: one write of a share of the drawing, run on a worker thread.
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

bool autosave_job(std::filesystem::path path, AutosaveWriter writer, AutosaveState state) noexcept {
  // The job runs on a worker thread of its own: nothing may leave it, and a job that
  // ends abnormally is a failed write like any other.
  try {
    auto result = write_autosave_dxf(path, writer, state);
    if (result) {
      if (log_enabled(LogLevel::Info)) log_record(LogLevel::Info, kAutosaveLogTarget, "autosaved " + path.string());
    } else if (log_enabled(LogLevel::Warning)) {
      log_record(LogLevel::Warning, kAutosaveLogTarget, "autosave " + path.string() + ": " + result.error());
    }
    state.reset();  // the job's share of the drawing ends here, not when the thread object goes
    return result.has_value();
  } catch (const std::exception& e) {
    log_record(LogLevel::Warning, kAutosaveLogTarget, std::string("autosave failed: ") + e.what());
  } catch (...) {
    log_record(LogLevel::Warning, kAutosaveLogTarget, "autosave failed");
  }
  return false;
}

}  // namespace quodra::engine
