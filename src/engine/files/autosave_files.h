// What autosave leaves on the disk: autosave file names, the per-run lock files that
// tell live runs from ended ones, and the list of files offered for recovery.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/atomic_write.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

/// "{pid}-{hex ms}": 1-10 digits, a hyphen, 1-32 of 0-9a-f.
bool is_owner_id(std::string_view text);

/// "{safe title}_{owner}_{uid}.sv$", at most 255 bytes.
std::string autosave_file_name(std::string_view title, std::string_view owner_id, std::uint64_t uid);
struct AutosaveNameParts {
  std::string title;
  std::string owner_id;
  std::uint64_t uid = 0;
  friend bool operator==(const AutosaveNameParts&, const AutosaveNameParts&) = default;
};
std::optional<AutosaveNameParts> parse_autosave_file_name(std::string_view name);
std::optional<std::string> parse_lock_file_name(std::string_view name);

/// The owner's lock file in the folder, opened, locked (an open-file-description lock
/// on the whole file, failing at once when held) and stamped with this process id.
/// A held lock fails with would-block and "a running app holds this lock".
std::expected<UniqueFd, FileError> autosave_lock(const std::filesystem::path& folder, std::string_view owner_id);
/// Whether a running program holds the owner's lock (or, when that can't be told, its
/// heartbeat is younger than 300 seconds).
bool lock_is_held(const std::filesystem::path& folder, std::string_view owner_id);
std::optional<std::chrono::seconds> lock_file_age(const std::filesystem::path& folder, std::string_view owner_id);
/// Removes lock files that guard no autosave file of their owner and that nobody holds.
void remove_orphan_locks(const std::filesystem::path& folder);
/// Deletes one autosave file (only a file with an autosave name), then orphan locks.
void delete_autosave_file(const std::filesystem::path& path);

/// One file offered for recovery.
struct RecoverableAutosave {
  std::string path;
  std::string drawing;
  std::uint64_t modified = 0;  // seconds since 1970
  std::uint64_t bytes = 0;
  friend bool operator==(const RecoverableAutosave&, const RecoverableAutosave&) = default;
};
/// The autosave files of other runs that no longer run, oldest first. Refused while an
/// assistant turn runs, so a refusal never reads as "no recovery files"; a folder that
/// can't be read lists nothing.
std::expected<std::vector<RecoverableAutosave>, std::string> list_recoverable_autosaves(
    const std::filesystem::path& folder, std::string_view own_owner_id);

}  // namespace quodra::engine
