// Replacing a file whole or not at all: a uniquely named temporary file beside the
// target, flushed to disk and renamed over it, links followed to the file they name.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "engine/files/guarded_files.h"

namespace quodra::engine {

/// An open file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

/// A temporary file's path kept where a termination signal's handler can find it, from
/// before the file is made until the file is renamed or removed (the record's end), so
/// that a save stopped by SIGTERM, SIGHUP or SIGINT leaves nothing behind. A path too
/// long for the record, or one made while every record is in use, is not kept.
class InFlightTemp {
 public:
  InFlightTemp() = default;
  explicit InFlightTemp(const std::filesystem::path& path);
  InFlightTemp(InFlightTemp&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}
  InFlightTemp& operator=(InFlightTemp&& other) noexcept;
  ~InFlightTemp() { release(); }
  void release();

 private:
  int slot_ = -1;
};

/// A new file opened for writing only, created so that it did not exist before. Until
/// it is destroyed, a termination signal removes the file.
struct TempFile {
  UniqueFd fd;
  std::filesystem::path path;
  InFlightTemp in_flight;
};

/// Installs handlers for SIGTERM, SIGHUP and SIGINT that remove the temporary files of
/// the saves in flight, then end the process by the same signal as before. A signal the
/// process ignores stays ignored. For programs whose signals end them at once.
void remove_temp_files_on_termination_signals();

/// What a write to `target` (a settled path, see below) finds there: nothing (a new
/// file), or the regular file it replaces. Refuses a target that is not a regular file
/// ("not a regular file"), one without any write permission bit ("the file is
/// read-only"; the only check that stops the superuser) and one the process may not
/// write (the system's refusal): the rename would replace any of them.
std::expected<std::optional<struct stat>, FileError> existing_write_target(const std::filesystem::path& target);

/// Creates ".quodra-tmp-{pid}-{counter}-{nanoseconds}" in the folder, trying up to 32
/// names; the file is made with mode 0666 less the umask. With the name of the file it
/// will replace, "-{tag}" follows, the tag naming that file, so that what a killed save
/// left behind can be told apart and cleared by the next save of the same file.
std::expected<TempFile, FileError> create_unique_temp_file(const std::filesystem::path& folder,
                                                           std::string_view replaces = {});

/// Removes the temporary files a save of `target` left in its folder when the process
/// that made them is gone (killed, or stopped by a file-size limit before it could
/// clean up). Files of running processes and of other targets are left alone.
void remove_stale_temp_files(const std::filesystem::path& target);

/// The canonical form of the path's folder joined with the path's own file name.
std::expected<std::filesystem::path, FileError> resolve_link_target_path(const std::filesystem::path& path);

/// The file a write to `path` replaces: the path itself unless it is a symbolic link,
/// else the end of its chain of links (at most 40).
std::expected<std::filesystem::path, FileError> settle_write_target(const std::filesystem::path& path);

/// Writes all bytes to an open file and flushes them to the disk.
std::expected<void, FileError> write_all_and_sync(int fd, std::string_view bytes);

/// Makes the rename into a folder durable; failures are ignored (the file is in place).
void sync_folder(const std::filesystem::path& folder);

/// Test seam: the stage at which the next atomic writes on this thread fail, as a disk
/// that fills up would. Cleared with none.
enum class AtomicWriteFault { AfterPartialWrite, BeforeRename };
void set_atomic_write_fault(std::optional<AtomicWriteFault> fault);
std::optional<AtomicWriteFault> atomic_write_fault();

}  // namespace quodra::engine
