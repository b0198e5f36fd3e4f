// workspace.json in the settings folder: the arrangement of the interface (dock layout,
// the arrangement kept for the other workspace kind, the bars' switches). Restored once
// at start; written back atomically after real changes, at most twice a second, and at
// exit. A file that cannot be read is never overwritten in that run: the user keeps it,
// the program runs with defaults and says so.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {

using MonotonicTime = std::chrono::steady_clock::time_point;

inline constexpr std::size_t kWorkspaceFileLimit = 65536;

/// The state of the file kept for the whole run.
struct WorkspaceFile {
  std::optional<std::filesystem::path> path;   ///< none without a settings folder: nothing is read or written
  std::optional<std::string> last_error;       ///< of the last failed write, reported again while nothing changes
  std::optional<MonotonicTime> last_write;     ///< when the last write attempt began
  std::optional<base::JsonValue> remembered;   ///< the "workspace" object as last written or restored
  bool disabled = false;                       ///< the restore failed: no write for the rest of the run
};

struct RestoredWorkspace {
  WorkspaceFile file;
  std::optional<UiState> state;   ///< none: no file, no settings folder, or the restore failed
  std::optional<std::string> message;  ///< only when the restore failed: the text shown to the user
};

/// One save call's outcome: nothing to report, an error, or a request to try again
/// after a duration.
struct SaveOutcome {
  std::optional<std::string> error;
  std::optional<std::chrono::nanoseconds> retry_after;
};

RestoredWorkspace restore_workspace(const std::optional<std::filesystem::path>& settings_folder);
SaveOutcome save_workspace(WorkspaceFile& file, const UiState& state, MonotonicTime now);
/// Checks a record and builds the file's "workspace" object from it.
std::expected<nlohmann::json, std::string> workspace_state_to_json(const UiState& state);

/// What the frame loop does with a save: ask for a repaint after a delay (so that a
/// deferred write happens while the user is idle), and report a new failure on the
/// standard error stream and as the interface's notice.
struct WorkspaceReport {
  std::optional<std::chrono::nanoseconds> repaint_after;
  std::optional<std::string> stderr_line;  ///< "Quodra workspace: {error}"
  std::optional<std::string> notice;       ///< "Workspace could not be saved: {error}"
};

/// Drives save_workspace once: at the end of every frame's logic, and with `at_exit`
/// from the exit handler, where the write is never deferred and a write that failed
/// before is tried once more. `last_reported` keeps the last error reported, so that
/// a failure repeating every frame is reported once.
WorkspaceReport persist_workspace(WorkspaceFile& file, std::optional<std::string>& last_reported,
                                  const UiState& state, MonotonicTime now, bool at_exit);

/// The start-up report of a failed restore: "Quodra workspace: {message}".
std::string workspace_restore_stderr_line(const std::string& message);

}  // namespace quodra::ui
