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
#include <cctype>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/byte_sink.h"
#include "base/utf8.h"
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

// The process id of ".quodra-tmp-{pid}-{counter}-{nanoseconds}", with or without the
// "-{tag}" of the file it was to replace, when the name has that form.
std::optional<pid_t> temp_file_owner(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return std::nullopt;
  name.remove_prefix(kTempPrefix.size());
  auto number = [&](std::string_view& rest) -> std::optional<std::uint64_t> {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (ec != std::errc() || end == rest.data()) return std::nullopt;
    rest.remove_prefix(std::size_t(end - rest.data()));
    return v;
  };
  const std::optional<std::uint64_t> pid = number(name);
  if (!pid || *pid == 0 || *pid > std::uint64_t(std::numeric_limits<pid_t>::max())) return std::nullopt;
  for (int i = 0; i < 2; ++i) {
    if (!name.starts_with('-')) return std::nullopt;
    name.remove_prefix(1);
    if (!number(name)) return std::nullopt;
  }
  if (!name.empty()) {
    if (name.size() != 9 || name[0] != '-') return std::nullopt;
    for (char c : name.substr(1))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return pid_t(*pid);
}

// Tries up to 32 unique names in the folder with `make`, which gives 0 or the errno of
// its failure; EEXIST moves on to the next name. The name is recorded for the signal
// handler before it exists, so that no signal finds a file that is not recorded.
template <class Make>
std::expected<std::pair<fs::path, InFlightTemp>, FileError> make_unique_name(const fs::path& folder,
                                                                             std::string_view replaces, Make make) {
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
    InFlightTemp in_flight(path);
    const int err = make(path);
    if (err == 0) return std::pair{std::move(path), std::move(in_flight)};
    in_flight.release();
    if (err != EEXIST) return std::unexpected(errno_error(err));
  }
  return std::unexpected(own_error(std::errc::file_exists, "could not create a unique temporary file"));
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
  int fd = -1;
  auto made = make_unique_name(folder, replaces, [&](const fs::path& path) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    return fd >= 0 ? 0 : errno;
  });
  if (!made) return std::unexpected(made.error());
  return TempFile{UniqueFd(fd), std::move(made->first), std::move(made->second)};
}

std::expected<TempFile, FileError> create_replacement_file(const fs::path& folder, std::string_view replaces) {
  // An unnamed file is named at the end through its entry in /proc, the one way an
  // unprivileged process can; without /proc it could never be put in place.
  if (t_fault != AtomicWriteFault::NoUnnamedFiles && ::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      TempFile temp{UniqueFd(fd), folder, {}};
      temp.unnamed = true;
      temp.replaces = std::string(replaces);
      return temp;
    }
    // The file system (or the kernel) has no unnamed files: a named one follows.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::unexpected(errno_error(errno));
  }
  return create_unique_temp_file(folder, replaces);
}

void discard_replacement(TempFile& temp) {
  temp.fd.reset();
  if (!temp.unnamed) ::unlink(temp.path.c_str());
  temp.in_flight.release();
}

std::expected<void, FileError> put_replacement_in_place(TempFile& temp, const fs::path& target) {
  if (temp.unnamed) {
    // A rename cannot take an unnamed file, so it gets a unique name first, for the
    // moment until the rename.
    const std::string fd_entry = "/proc/self/fd/" + std::to_string(temp.fd.get());
    auto named = make_unique_name(temp.path, temp.replaces, [&](const fs::path& path) {
      return ::linkat(AT_FDCWD, fd_entry.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (!named) {
      discard_replacement(temp);
      return std::unexpected(named.error());
    }
    temp.path = std::move(named->first);
    temp.in_flight = std::move(named->second);
    temp.unnamed = false;
  }
  if (::close(temp.fd.release()) != 0) {
    const int err = errno;
    discard_replacement(temp);
    return std::unexpected(errno_error(err));
  }
  if (::rename(temp.path.c_str(), target.c_str()) != 0) {
    const int err = errno;
    discard_replacement(temp);
    return std::unexpected(errno_error(err));
  }
  temp.in_flight.release();
  return {};
}

void remove_stale_temp_files(const fs::path& folder) {
  const auto now = std::chrono::system_clock::now();
  const uid_t me = ::geteuid();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<pid_t> owner = temp_file_owner(name);
    if (!owner || *owner == ::getpid()) continue;
    // Only a process that no longer exists leaves a file for good.
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    // A save running on another machine that shares the folder writes on all along.
    const auto touched = std::chrono::system_clock::from_time_t(st.st_mtime);
    if (now - touched < std::chrono::minutes(kStaleTempMinutes)) continue;
    ::unlink(it->path().c_str());
  }
}

std::expected<void, FileError> refuse_links_of_others(const fs::path& path) {
  std::error_code ec;
  fs::path at = path.is_absolute() ? path.root_path() : fs::current_path(ec);
  if (ec) return {};  // the write itself will tell
  const fs::path relative = path.relative_path();
  std::deque<fs::path> rest(relative.begin(), relative.end());
  const uid_t me = ::geteuid();
  int links = 0;
  while (!rest.empty()) {
    const fs::path name = std::move(rest.front());
    rest.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      at = at.parent_path();
      continue;
    }
    fs::path next = at / name;
    struct stat st{};
    // What does not exist (yet) is no link; the write itself meets what fails here.
    if (::lstat(next.c_str(), &st) != 0) return {};
    if (!S_ISLNK(st.st_mode)) {
      at = std::move(next);
      continue;
    }
    struct stat folder{};
    if (::stat(at.c_str(), &folder) != 0) return {};
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && st.st_uid != me && st.st_uid != folder.st_uid)
      return std::unexpected(own_error(
          std::errc::permission_denied,
          fmt::format("the link {} was made by another user in a shared folder; it is not followed", next.string())));
    if (++links > 40) return {};  // the chain's own length is the write's to refuse
    fs::path destination = fs::read_symlink(next, ec);
    if (ec) return {};
    if (destination.is_absolute()) at = destination.root_path();
    const fs::path inner = destination.relative_path();
    rest.insert(rest.begin(), inner.begin(), inner.end());
  }
  return {};
}

std::expected<void, FileError> check_write_path(const fs::path& path) {
  if (auto refused = refuse_control_characters(path); !refused) return refused;
  if (!base::is_valid_utf8(path.native()))
    return std::unexpected(own_error(std::errc::invalid_argument, std::string(kNotUnicodeName)));
  return refuse_links_of_others(path);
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

namespace {

std::expected<void, FileError> write_all(int fd, std::string_view bytes) {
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
  return {};
}

// Syncs a file being written while the rest of it is still being made: once a few
// megabytes have come since the last sync, a thread of its own syncs them, so that the
// closing sync waits for the last part only rather than for the whole file. A failed
// sync is kept, since a later sync of the same file need not report it again.
class BackgroundSync {
 public:
  explicit BackgroundSync(int fd) : fd_(fd) {}
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  ~BackgroundSync() { (void)finish(); }

  // The file now holds `size` bytes.
  void wrote(std::uint64_t size) {
    {
      std::lock_guard lock(m_);
      size_ = size;
      if (size_ < synced_ + kStep) return;
    }
    if (!thread_.joinable() && !no_thread_) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        no_thread_ = true;  // the closing sync does it all
      }
    }
    wake_.notify_one();
  }
  // The file starts again, empty.
  void restart() {
    std::lock_guard lock(m_);
    size_ = synced_ = 0;
  }
  // Ends the syncing; the errno of a sync that failed, 0 when none did.
  int finish() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    return error_;
  }

 private:
  static constexpr std::uint64_t kStep = 2 << 20;

  void run() {
    std::unique_lock lock(m_);
    while (true) {
      wake_.wait(lock, [&] { return stop_ || size_ >= synced_ + kStep; });
      if (stop_) return;
      const std::uint64_t upto = size_;
      lock.unlock();
      const int failed = ::fdatasync(fd_) == 0 ? 0 : errno;
      lock.lock();
      if (failed != 0 && error_ == 0) error_ = failed;
      synced_ = std::max(synced_, upto);
    }
  }

  int fd_;
  std::mutex m_;
  std::condition_variable wake_;
  std::uint64_t size_ = 0, synced_ = 0;
  bool stop_ = false;
  bool no_thread_ = false;
  int error_ = 0;
  std::thread thread_;
};

// The temporary file of a streamed write as a sink: small writes gather in a buffer of
// kBuffer bytes, larger ones go straight to the file. The first failure is kept and
// refuses everything after it.
class FileSink final : public base::ByteSink {
 public:
  static constexpr std::size_t kBuffer = 1 << 20;
  explicit FileSink(int fd) : fd_(fd), sync_(fd) {}
  bool write(std::string_view bytes) override {
    if (error_) return false;
    written_ += bytes.size();
    // Small writes are gathered; a large one goes to the file as it is, not copied first.
    if (bytes.size() < kBuffer / 4 && buffer_.size() + bytes.size() <= kBuffer) {
      if (buffer_.capacity() < kBuffer) buffer_.reserve(kBuffer);
      buffer_.append(bytes);
      return true;
    }
    return flush() && put(bytes);
  }
  bool restart() override {
    if (error_) return false;
    buffer_.clear();
    written_ = 0;
    in_file_ = 0;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return keep(std::unexpected(errno_error(errno)));
    sync_.restart();
    return true;
  }
  bool flush() {
    if (error_) return false;
    if (buffer_.empty()) return true;
    const bool ok = put(buffer_);
    buffer_.clear();
    return ok;
  }
  // Everything is written: the syncing while it was made ends, and one that failed
  // fails the write.
  bool end_background_sync() {
    if (const int failed = sync_.finish(); failed != 0 && !error_) return keep(std::unexpected(errno_error(failed)));
    return !error_;
  }
  const std::optional<FileError>& error() const { return error_; }
  std::uint64_t written() const { return written_; }

 private:
  bool keep(std::expected<void, FileError> r) {
    if (!r) error_ = std::move(r.error());
    return r.has_value();
  }
  bool put(std::string_view bytes) {
    if (!keep(write_all(fd_, bytes))) return false;
    in_file_ += bytes.size();
    sync_.wrote(in_file_);
    return true;
  }
  int fd_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::uint64_t in_file_ = 0;
  std::optional<FileError> error_;
  BackgroundSync sync_;
};

}  // namespace

std::expected<void, FileError> write_all_and_sync(int fd, std::string_view bytes) {
  if (auto written = write_all(fd, bytes); !written) return written;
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

namespace {

// Everything of a replacement but its bytes, which `fill` writes into the open
// temporary file.
std::expected<void, FileError> replace_file(const fs::path& path,
                                            const std::function<std::expected<void, FileError>(int)>& fill) {
  if (assistant_flag()) return std::unexpected(assistant_refusal());
  if (auto refused = check_write_path(path); !refused) return std::unexpected(refused.error());
  auto target = settle_write_target(path);
  if (!target) return std::unexpected(target.error());

  auto existing = existing_write_target(*target);
  if (!existing) return std::unexpected(existing.error());
  if (assistant_flag()) return std::unexpected(assistant_refusal());

  const fs::path folder = folder_of(*target);
  remove_stale_temp_files(folder);
  auto temp = create_replacement_file(folder, target->filename().string());
  if (!temp) return std::unexpected(temp.error());
  auto discard = [&](FileError error) -> std::expected<void, FileError> {
    discard_replacement(*temp);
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
  // A producer that throws (memory running out while an export renders) leaves no
  // temporary file behind either.
  std::expected<void, FileError> written;
  try {
    written = fill(temp->fd.get());
  } catch (...) {
    discard_replacement(*temp);
    throw;
  }
  if (!written) return discard(written.error());
  if (t_fault == AtomicWriteFault::BeforeRename) return discard(errno_error(EIO));
  if (t_fault == AtomicWriteFault::KilledBeforeRename) ::raise(SIGKILL);
  if (auto placed = put_replacement_in_place(*temp, *target); !placed) return placed;
  sync_folder(folder);
  return {};
}

}  // namespace

std::expected<void, FileError> write_file_atomic(const fs::path& path, std::string_view bytes) {
  return replace_file(path, [&](int fd) { return write_all_and_sync(fd, bytes); });
}

std::expected<std::uint64_t, FileError> write_file_atomic_streamed(const fs::path& path,
                                                                   const std::function<bool(base::ByteSink&)>& produce) {
  std::uint64_t size = 0;
  auto done = replace_file(path, [&](int fd) -> std::expected<void, FileError> {
    FileSink sink(fd);
    const bool made = produce(sink) && sink.flush();
    (void)sink.end_background_sync();
    if (sink.error()) return std::unexpected(*sink.error());
    if (!made) return std::unexpected(FileError{std::make_error_code(std::errc::operation_canceled), "the output was not made"});
    if (::fsync(fd) != 0) return std::unexpected(errno_error(errno));
    size = sink.written();
    return {};
  });
  if (!done) return std::unexpected(done.error());
  return size;
}

}  // namespace quodra::engine
