// Replacing a file whole or not at all: a uniquely named temporary file beside the
// target, flushed to disk and renamed over it, links followed to the file they name.
// The target's folder is reached once and held open, so that what was checked on the
// way is what the write lands in.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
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
/// has no name yet: `path` is its folder, and it vanishes with the process however that ends. `folder` is the folder
/// it is made in, as an open descriptor (not owned), and `name` its name there; made by
/// path alone, `folder` is AT_FDCWD and `name` the whole path.
struct TempFile {
  UniqueFd fd;
  std::filesystem::path path;
  InFlightTemp in_flight;
  bool unnamed = false;
  int folder = AT_FDCWD;
  std::string name;
};

/// Where a write to a path lands, reached one name at a time from an open folder and
/// never through a name looked up twice: `folder` is the target's folder, held open
/// (O_PATH), `name` the file's name in it and `folder_path` the folder's path with the
/// links on the way followed. `existing` is what the name held when it was reached
/// (never a link: a link is followed), none for a new file. A descriptor's own entry in
/// /proc (/dev/stdout, /proc/self/fd/N), whatever it leads to but a folder, is left for
/// the system to follow (`system_link`): the write goes into the open file where it is.
struct WritePlace {
  UniqueFd folder;
  std::filesystem::path folder_path;
  std::string name;
  std::optional<struct stat> existing;
  bool system_link = false;
  std::filesystem::path path() const { return folder_path / name; }
};

/// Reaches the place of a write to `path`. Refuses, before anything is made, a path with
/// a control character (`refuse_control_characters`), a name not in UTF-8
/// (kNotUnicodeName, kind invalid argument), one that names a folder ("not a regular
/// file"), a chain of more than 40 links, and a link on the way that another user made
/// in a folder others may write (the folder's owner's and the user's own are followed):
/// such a link could lead a write onto any file of the user's. Every link counts, a
/// folder's as well as the file's own. Kind permission denied, with the message
/// "the link {path} was made by another user in a shared folder; it is not followed".
std::expected<WritePlace, FileError> reach_write_place(const std::filesystem::path& path);

/// Installs handlers for SIGTERM, SIGHUP and SIGINT that remove the temporary files of
/// the saves in flight, then end the process by the same signal as before. A signal the
/// process ignores stays ignored. For programs whose signals end them at once.
void remove_temp_files_on_termination_signals();

/// Whether the file a write reached may be replaced: a new file may; refused are a
/// target that is not a regular file ("not a regular file"), one without any write
/// permission bit ("the file is read-only"; the only check that stops the superuser) and
/// one the process may not write (the system's refusal): the rename would replace any
/// of them.
std::expected<void, FileError> check_replaceable(const WritePlace& place);

/// Creates ".quodra-tmp-{pid}-{counter}-{nanoseconds}" in the folder, trying up to 32
/// names (all taken: the system's already-exists error); the file is made with mode
/// 0666 less the umask.
std::expected<TempFile, FileError> create_unique_temp_file(const std::filesystem::path& folder);

/// The temporary file of a write that will replace the file of the place: an unnamed
/// one where the file system has them, so that a write killed part-way (even by SIGKILL
/// or a power cut) leaves nothing behind; else a named one, named as
/// `create_unique_temp_file` names it. It is made in the place's open folder.
std::expected<TempFile, FileError> create_replacement_file(const WritePlace& place);

/// Closes a finished replacement and renames it over the place's name (a rename takes
/// the name itself, never a link's destination); an unnamed one is first linked in
/// under a unique temporary name beside it. On failure nothing of it is left.
std::expected<void, FileError> put_replacement_in_place(TempFile& temp, const WritePlace& place);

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

/// Opens the file of the place for writing where it is, not replaced: created (mode
/// 0666 less the umask) when it is new, emptied first unless `append`. The name is opened
/// in the held folder without following a link, so a link put there since it was
/// reached is refused rather than followed, and what was opened must be the file that
/// was reached. A FIFO nobody reads fails at once rather than waiting for a reader.
std::expected<UniqueFd, FileError> open_in_place(const WritePlace& place, bool append);

/// Replaces the file of a place already reached with the bytes, as `write_file_atomic`
/// replaces the file of a path.
std::expected<void, FileError> write_file_atomic(const WritePlace& place, std::string_view bytes);

/// Writes all bytes to an open file and flushes them to the disk.
std::expected<void, FileError> write_all_and_sync(int fd, std::string_view bytes);

/// Makes the rename into a folder durable; failures are ignored (the file is in place).
void sync_folder(const std::filesystem::path& folder);
void sync_folder(const WritePlace& place);

/// Test seam: the stage at which the next atomic writes on this thread fail, as a disk
/// that fills up would. Cleared with none.
/// KilledBeforeRename ends the process by SIGKILL once the bytes are written, as a
/// kill at the worst moment would; NoUnnamedFiles writes as on a file system without
/// unnamed files.
enum class AtomicWriteFault { AfterPartialWrite, BeforeRename, KilledBeforeRename, NoUnnamedFiles };
void set_atomic_write_fault(std::optional<AtomicWriteFault> fault);
std::optional<AtomicWriteFault> atomic_write_fault();

}  // namespace quodra::engine
