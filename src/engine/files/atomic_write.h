// Replacing a file whole or not at all: a uniquely named temporary file beside the
// target, flushed to disk and renamed over it, links followed to the file they name.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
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
/// it is destroyed, a termination signal removes the file. An unnamed one (`unnamed`)
/// has no name yet: `path` is its folder and `replaces` the name of the file it will
/// replace, and it vanishes with the process however that ends.
struct TempFile {
  UniqueFd fd;
  std::filesystem::path path;
  InFlightTemp in_flight;
  bool unnamed = false;
  std::string replaces;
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
/// left behind tells which file it was for.
std::expected<TempFile, FileError> create_unique_temp_file(const std::filesystem::path& folder,
                                                           std::string_view replaces = {});

/// The temporary file of a write that will replace the file named `replaces` in the
/// folder: an unnamed one where the file system has them, so that a write killed
/// part-way (even by SIGKILL or a power cut) leaves nothing behind; else a named one,
/// as `create_unique_temp_file` makes it.
std::expected<TempFile, FileError> create_replacement_file(const std::filesystem::path& folder,
                                                           std::string_view replaces);

/// Closes a finished replacement and renames it over `target`; an unnamed one is first
/// linked in under a unique temporary name beside it. On failure nothing of it is left.
std::expected<void, FileError> put_replacement_in_place(TempFile& temp, const std::filesystem::path& target);

/// Closes an unfinished replacement and removes it.
void discard_replacement(TempFile& temp);

/// How long a temporary file of ours is left untouched before a save into its folder
/// may take it for one a killed save left behind.
inline constexpr int kStaleTempMinutes = 10;

/// Removes the temporary files that killed saves (or saves stopped by a file-size limit
/// before they could clean up) left in the folder: names of our pattern, files of this
/// user, whose process is gone and which nobody touched for kStaleTempMinutes. The
/// files of running saves, of other users and of another machine's save still being
/// written (whose process this machine cannot see) are left alone.
void remove_stale_temp_files(const std::filesystem::path& folder);

/// The text of the refusal of a file name that is not UTF-8: no other part of the
/// program could open such a file again.
inline constexpr std::string_view kNotUnicodeName = "the file name is not valid Unicode";

/// Refuses a path that reaches its file through a symbolic link that another user made
/// in a sticky folder anyone may write to (as the system's temporary folder is), unless
/// the folder's owner made it: such a link could lead a write onto any file of ours.
/// Every link on the way counts, a folder's as well as the file's own, as with the
/// system's protected-links rule. Kind permission denied.
std::expected<void, FileError> refuse_links_of_others(const std::filesystem::path& path);

/// What every write to a path asks first, before anything is made: no control
/// character (`refuse_control_characters`), a name in UTF-8 (kNotUnicodeName, kind
/// invalid argument), and no link of another user on the way (`refuse_links_of_others`).
std::expected<void, FileError> check_write_path(const std::filesystem::path& path);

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
/// KilledBeforeRename ends the process by SIGKILL once the bytes are written, as a
/// kill at the worst moment would; NoUnnamedFiles writes as on a file system without
/// unnamed files.
enum class AtomicWriteFault { AfterPartialWrite, BeforeRename, KilledBeforeRename, NoUnnamedFiles };
void set_atomic_write_fault(std::optional<AtomicWriteFault> fault);
std::optional<AtomicWriteFault> atomic_write_fault();

}  // namespace quodra::engine
