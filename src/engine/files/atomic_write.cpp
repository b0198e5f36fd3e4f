// The one way a file is replaced: temporary file in the target's folder, written,
// flushed, given the target's mode, renamed over the target, then the folder synced.
#include "engine/files/atomic_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "engine/files/file_errors.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

thread_local std::optional<AtomicWriteFault> t_fault;

std::atomic<std::uint64_t> g_temp_counter{0};

constexpr std::string_view kTempPrefix = ".quodra-tmp-";

fs::path folder_of(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// Eight hex digits of the FNV-1a hash of the target's file name: short, so that long
// names stay within the file-name limit.
std::string target_tag(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return fmt::format("{:08x}", h);
}

// The process id of ".quodra-tmp-{pid}-{counter}-{nanoseconds}-{tag}" when the name
// has that form with the tag given.
std::optional<pid_t> temp_file_owner(std::string_view name, std::string_view tag) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(tag) || name.size() < kTempPrefix.size() + tag.size() + 1)
    return std::nullopt;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(tag.size());
  if (!name.ends_with('-')) return std::nullopt;
  name.remove_suffix(1);
  int dashes = 0;
  for (char c : name) {
    if (c == '-') ++dashes;
    else if (c < '0' || c > '9') return std::nullopt;
  }
  if (dashes != 2) return std::nullopt;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (ec != std::errc() || *end != '-' || pid <= 0) return std::nullopt;
  return pid;
}

// The records of the temporary files in flight, read by the signal handler: a record
// is claimed (Writing), filled, then published (Ready); the handler touches only Ready
// ones, with unlink, which is safe in a handler.
enum SlotState : int { kFree = 0, kWriting = 1, kReady = 2 };
constexpr int kInFlightSlots = 64;
struct InFlightSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
InFlightSlot g_in_flight[kInFlightSlots];
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void remove_temp_files_and_end(int signal) {
  const int saved_errno = errno;
  for (InFlightSlot& slot : g_in_flight)
    if (slot.state.load(std::memory_order_acquire) == kReady) ::unlink(slot.path);
  errno = saved_errno;
  // The handler was reset to the default when it ran (SA_RESETHAND), and the signal is
  // not held back while it runs (SA_NODEFER): raising it again ends the process by it.
  ::raise(signal);
}

}  // namespace

InFlightTemp::InFlightTemp(const fs::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX) return;
  for (int i = 0; i < kInFlightSlots; ++i) {
    int expected = kFree;
    if (!g_in_flight[i].state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
    std::memcpy(g_in_flight[i].path, text.c_str(), text.size() + 1);
    g_in_flight[i].state.store(kReady, std::memory_order_release);
    slot_ = i;
    return;
  }
}

InFlightTemp& InFlightTemp::operator=(InFlightTemp&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

void InFlightTemp::release() {
  if (slot_ < 0) return;
  g_in_flight[slot_].state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

void remove_temp_files_on_termination_signals() {
  for (int signal : kTerminationSignals) {
    struct sigaction old{};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action{};
    action.sa_handler = remove_temp_files_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    (void)::sigaction(signal, &action, nullptr);
  }
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}
UniqueFd::~UniqueFd() { reset(); }
void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void set_atomic_write_fault(std::optional<AtomicWriteFault> fault) { t_fault = fault; }
std::optional<AtomicWriteFault> atomic_write_fault() { return t_fault; }

std::expected<TempFile, FileError> create_unique_temp_file(const fs::path& folder, std::string_view replaces) {
  const std::string tag = replaces.empty() ? std::string() : "-" + target_tag(replaces);
  for (int attempt = 0; attempt < 32; ++attempt) {
    const std::uint64_t counter = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    long long nanos = 0;
    if (since_epoch.count() > 0)
      nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() % 1'000'000'000;
    const std::string name = std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter) +
                             "-" + std::to_string(nanos) + tag;
    fs::path path = folder / name;
    // Recorded before it exists, so that no signal finds a file that is not recorded.
    InFlightTemp in_flight(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return TempFile{UniqueFd(fd), std::move(path), std::move(in_flight)};
    const int err = errno;
    in_flight.release();
    if (err != EEXIST) return std::unexpected(errno_error(err));
  }
  return std::unexpected(own_error(std::errc::file_exists, "could not create a unique temporary file"));
}

void remove_stale_temp_files(const fs::path& target) {
  const std::string tag = target_tag(target.filename().string());
  std::error_code ec;
  for (fs::directory_iterator it(folder_of(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<pid_t> owner = temp_file_owner(name, tag);
    if (!owner || *owner == ::getpid()) continue;
    // Only a process that no longer exists leaves a file for good.
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
}

std::expected<fs::path, FileError> resolve_link_target_path(const fs::path& path) {
  std::error_code ec;
  fs::path folder = fs::canonical(folder_of(path), ec);
  if (ec) return std::unexpected(FileError{ec, ec.message()});
  const fs::path name = path.filename();
  if (name.empty() || name == ".." || name == ".")
    return std::unexpected(own_error(std::errc::invalid_argument, "symlink target has no file name"));
  return folder / name;
}

std::expected<fs::path, FileError> settle_write_target(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (!ec) return canonical;
  // A chain whose last file does not exist yet: follow it by hand.
  fs::path current = path;
  for (int followed = 0;; ++followed) {
    if (followed == 40) return std::unexpected(own_error(std::errc::invalid_argument, "too many levels of symbolic links"));
    fs::path destination = fs::read_symlink(current, ec);
    if (ec) return std::unexpected(FileError{ec, ec.message()});
    current = destination.is_absolute() || current.parent_path().empty() ? destination
                                                                         : current.parent_path() / destination;
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return std::unexpected(errno_error(errno));
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;
  }
  return resolve_link_target_path(current);
}

std::expected<void, FileError> write_all_and_sync(int fd, std::string_view bytes) {
  const bool fail_part_way = t_fault == AtomicWriteFault::AfterPartialWrite;
  std::size_t limit = fail_part_way ? bytes.size() / 2 : bytes.size();
  std::size_t done = 0;
  while (done < limit) {
    ssize_t n = ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_error(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (fail_part_way) return std::unexpected(errno_error(ENOSPC));
  if (::fsync(fd) != 0) return std::unexpected(errno_error(errno));
  return {};
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

std::expected<std::optional<struct stat>, FileError> existing_write_target(const fs::path& target) {
  struct stat st{};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(errno_error(errno));
  }
  // A rename would put a regular file where the FIFO, device, socket or folder was.
  if (!S_ISREG(st.st_mode)) return std::unexpected(own_error(std::errc::invalid_argument, "not a regular file"));
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return std::unexpected(own_error(std::errc::permission_denied, "the file is read-only"));
  // The folder's permission lets a rename replace a file its owner never let us write.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return std::unexpected(errno_error(errno));
  return st;
}

std::expected<void, FileError> write_file_atomic(const fs::path& path, std::string_view bytes) {
  if (assistant_flag()) return std::unexpected(assistant_refusal());
  if (auto refused = refuse_control_characters(path); !refused) return std::unexpected(refused.error());
  auto target = settle_write_target(path);
  if (!target) return std::unexpected(target.error());

  auto existing = existing_write_target(*target);
  if (!existing) return std::unexpected(existing.error());
  if (assistant_flag()) return std::unexpected(assistant_refusal());

  const fs::path folder = folder_of(*target);
  remove_stale_temp_files(*target);
  auto temp = create_unique_temp_file(folder, target->filename().string());
  if (!temp) return std::unexpected(temp.error());
  auto discard = [&](FileError error) -> std::expected<void, FileError> {
    temp->fd.reset();
    ::unlink(temp->path.c_str());
    return std::unexpected(std::move(error));
  };

  if (*existing) {
    // The replacement keeps the old file's owner and group where allowed (an owner
    // change is the superuser's alone; the group, any group of ours), then its mode:
    // in this order, since a change of owner clears the set-id bits.
    const struct stat& old = **existing;
    if (::fchown(temp->fd.get(), old.st_uid, old.st_gid) != 0)
      (void)!::fchown(temp->fd.get(), static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(temp->fd.get(), old.st_mode & 07777) != 0) return discard(errno_error(errno));
  }
  if (auto written = write_all_and_sync(temp->fd.get(), bytes); !written) return discard(written.error());
  if (t_fault == AtomicWriteFault::BeforeRename) return discard(errno_error(EIO));
  if (::close(temp->fd.release()) != 0) {
    const int err = errno;
    ::unlink(temp->path.c_str());
    return std::unexpected(errno_error(err));
  }
  if (::rename(temp->path.c_str(), target->c_str()) != 0) {
    const int err = errno;
    ::unlink(temp->path.c_str());
    return std::unexpected(errno_error(err));
  }
  sync_folder(folder);
  return {};
}

}  // namespace quodra::engine
