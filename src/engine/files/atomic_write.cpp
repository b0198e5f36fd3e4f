// The one way a file is replaced: temporary file in the target's folder, written,
// flushed, given the target's mode, renamed over the target, then the folder synced.
#include "engine/files/atomic_write.h"

#include <fcntl.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
#include <vector>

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

// The process id of ".quodra-tmp-{pid}-{counter}-{nanoseconds}" when the name has that
// form; earlier builds added "-{8 hex digits}", and what they left is known too.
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

// Tries up to 32 unique names in the folder with `make` (given the whole path and the
// name alone), which gives 0 or the errno of its failure; EEXIST moves on to the next
// name; when all 32 are taken, the last already-exists error is the result. The name is
// recorded for the signal handler before it exists, so that no signal finds a file that
// is not recorded.
template <class Make>
std::expected<std::pair<fs::path, InFlightTemp>, FileError> make_unique_name(const fs::path& folder, Make make) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    const std::uint64_t counter = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    long long nanos = 0;
    if (since_epoch.count() > 0)
      nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() % 1'000'000'000;
    const std::string name = std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter) +
                             "-" + std::to_string(nanos);
    fs::path path = folder / name;
    InFlightTemp in_flight(path);
    const int err = make(path, name);
    if (err == 0) return std::pair{std::move(path), std::move(in_flight)};
    in_flight.release();
    if (err != EEXIST) return std::unexpected(errno_error(err));
  }
  return std::unexpected(errno_error(EEXIST));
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

std::expected<TempFile, FileError> create_unique_temp_file(const fs::path& folder) {
  int fd = -1;
  auto made = make_unique_name(folder, [&](const fs::path& path, const std::string&) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    return fd >= 0 ? 0 : errno;
  });
  if (!made) return std::unexpected(made.error());
  TempFile temp{UniqueFd(fd), std::move(made->first), std::move(made->second)};
  temp.name = temp.path.string();
  return temp;
}

std::expected<TempFile, FileError> create_replacement_file(const WritePlace& place) {
  const int folder = place.folder.get();
  // An unnamed file is named at the end through its entry in /proc, the one way an
  // unprivileged process can; without /proc it could never be put in place.
  if (t_fault != AtomicWriteFault::NoUnnamedFiles && ::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      TempFile temp{UniqueFd(fd), place.folder_path, {}};
      temp.unnamed = true;
      temp.folder = folder;
      return temp;
    }
    // The file system (or the kernel) has no unnamed files: a named one follows.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::unexpected(errno_error(errno));
  }
  int fd = -1;
  std::string made_name;
  auto made = make_unique_name(place.folder_path, [&](const fs::path&, const std::string& name) {
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    made_name = name;
    return fd >= 0 ? 0 : errno;
  });
  if (!made) return std::unexpected(made.error());
  TempFile temp{UniqueFd(fd), std::move(made->first), std::move(made->second)};
  temp.folder = folder;
  temp.name = std::move(made_name);
  return temp;
}

void discard_replacement(TempFile& temp) {
  temp.fd.reset();
  if (!temp.unnamed) ::unlinkat(temp.folder, temp.name.c_str(), 0);
  temp.in_flight.release();
}

std::expected<void, FileError> put_replacement_in_place(TempFile& temp, const WritePlace& place) {
  if (temp.unnamed) {
    // A rename cannot take an unnamed file, so it gets a unique name first, for the
    // moment until the rename.
    const std::string fd_entry = "/proc/self/fd/" + std::to_string(temp.fd.get());
    std::string made_name;
    auto named = make_unique_name(temp.path, [&](const fs::path&, const std::string& name) {
      made_name = name;
      return ::linkat(AT_FDCWD, fd_entry.c_str(), temp.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (!named) {
      discard_replacement(temp);
      return std::unexpected(named.error());
    }
    temp.path = std::move(named->first);
    temp.in_flight = std::move(named->second);
    temp.name = std::move(made_name);
    temp.unnamed = false;
  }
  if (::close(temp.fd.release()) != 0) {
    const int err = errno;
    discard_replacement(temp);
    return std::unexpected(errno_error(err));
  }
  if (::renameat(temp.folder, temp.name.c_str(), place.folder.get(), place.name.c_str()) != 0) {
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

namespace {

FileError not_a_regular_file() { return own_error(std::errc::invalid_argument, "not a regular file"); }

// Group members other than the user count as others: a folder they may write is one
// where they may plant a link.
bool others_may_write(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool on_proc(int fd) {
  struct statfs fs_info{};
  return ::fstatfs(fd, &fs_info) == 0 && fs_info.f_type == PROC_SUPER_MAGIC;
}

// The destination of the link the descriptor (O_PATH, not followed) holds: the very link
// that was checked, not whatever its name holds by now.
std::expected<std::string, FileError> link_destination(int link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
  if (n < 0) return std::unexpected(errno_error(errno));
  if (std::size_t(n) >= text.size()) return std::unexpected(errno_error(ENAMETOOLONG));
  text.resize(std::size_t(n));
  return text;
}

}  // namespace

std::expected<WritePlace, FileError> reach_write_place(const fs::path& path) {
  if (auto refused = refuse_control_characters(path); !refused) return std::unexpected(refused.error());
  if (!base::is_valid_utf8(path.native()))
    return std::unexpected(own_error(std::errc::invalid_argument, std::string(kNotUnicodeName)));
  if (path.empty()) return std::unexpected(errno_error(ENOENT));

  auto open_root = [] { return UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); };
  UniqueFd at;
  fs::path at_path;
  if (path.is_absolute()) {
    at = open_root();
    at_path = "/";
  } else {
    at = UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::error_code ec;
    at_path = fs::current_path(ec);
    if (ec) at_path = ".";
  }
  if (at.get() < 0) return std::unexpected(errno_error(errno));

  std::deque<std::string> rest;
  for (const fs::path& part : path.relative_path()) rest.push_back(part.string());
  const uid_t me = ::geteuid();
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (name.empty() || name == "." || name == "..") {
      if (name == "..") {
        UniqueFd up(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (up.get() < 0) return std::unexpected(errno_error(errno));
        at = std::move(up);
        at_path = at_path.parent_path();
      }
      if (last) return std::unexpected(not_a_regular_file());  // the path names a folder
      continue;
    }
    UniqueFd entry(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0) {
      if (errno == ENOENT && last) return WritePlace{std::move(at), std::move(at_path), name, std::nullopt};
      return std::unexpected(errno_error(errno));
    }
    struct stat st{};
    if (::fstat(entry.get(), &st) != 0) return std::unexpected(errno_error(errno));
    if (!S_ISLNK(st.st_mode)) {
      if (last) return WritePlace{std::move(at), std::move(at_path), name, st};
      if (!S_ISDIR(st.st_mode)) return std::unexpected(errno_error(ENOTDIR));
      at = std::move(entry);
      at_path /= name;
      continue;
    }
    struct stat folder{};
    if (::fstat(at.get(), &folder) != 0) return std::unexpected(errno_error(errno));
    if (others_may_write(folder) && st.st_uid != me && st.st_uid != folder.st_uid)
      return std::unexpected(own_error(std::errc::permission_denied,
                                       fmt::format("the link {} was made by another user in a shared folder; it is not followed",
                                                   (at_path / name).string())));
    if (++links > 40) return std::unexpected(own_error(std::errc::invalid_argument, "too many levels of symbolic links"));
    auto destination = link_destination(entry.get());
    if (!destination) return std::unexpected(destination.error());
    if (destination->empty()) return std::unexpected(errno_error(ENOENT));
    if (last && on_proc(at.get())) {
      // A descriptor's own entry (/dev/stdout, /proc/self/fd/N): the system follows it to
      // the open file itself, a pipe, a socket or a file the output was sent to, which is
      // written where it is; another user can make no entry there.
      struct stat followed{};
      if (::fstatat(at.get(), name.c_str(), &followed, 0) != 0) return std::unexpected(errno_error(errno));
      if (!S_ISDIR(followed.st_mode)) {
        WritePlace place{std::move(at), std::move(at_path), name, followed};
        place.system_link = true;
        return place;
      }
    }
    const fs::path destination_path(*destination);
    if (destination_path.is_absolute()) {
      at = open_root();
      at_path = "/";
      if (at.get() < 0) return std::unexpected(errno_error(errno));
    }
    std::vector<std::string> parts;
    for (const fs::path& part : destination_path.relative_path()) parts.push_back(part.string());
    rest.insert(rest.begin(), parts.begin(), parts.end());
  }
  return std::unexpected(not_a_regular_file());  // the root itself
}

std::expected<void, FileError> check_replaceable(const WritePlace& place) {
  if (!place.existing) return {};
  const struct stat& st = *place.existing;
  // A rename would put a regular file where the FIFO, device, socket or folder was.
  if (!S_ISREG(st.st_mode) || place.system_link) return std::unexpected(not_a_regular_file());
  // Where files carry a read-only attribute the rename itself refuses to replace one;
  // here the mode is that mark, and it is kept the same way.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return std::unexpected(own_error(std::errc::permission_denied, "the file is read-only"));
  // The folder's permission lets a rename replace a file its owner never let us write.
  if (::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return std::unexpected(errno_error(errno));
  return {};
}

std::expected<UniqueFd, FileError> open_in_place(const WritePlace& place, bool append) {
  // The system follows a descriptor's own entry; every other name is opened as it is,
  // never through a link.
  const int follow = place.system_link ? 0 : O_NOFOLLOW;
  const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | follow | (append ? O_APPEND : 0) |
                    (place.existing ? 0 : O_CREAT | O_EXCL);
  UniqueFd fd(::openat(place.folder.get(), place.name.c_str(), flags, 0666));
  if (fd.get() < 0) {
    // A link put in the name's place since it was reached.
    if (errno == ELOOP) return std::unexpected(own_error(std::errc::permission_denied,
                                                         fmt::format("{} changed while it was opened", place.path().string())));
    return std::unexpected(errno_error(errno));
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno_error(errno));
  if (place.existing && ((st.st_mode & S_IFMT) != (place.existing->st_mode & S_IFMT) ||
                         (!place.system_link && (st.st_dev != place.existing->st_dev || st.st_ino != place.existing->st_ino))))
    return std::unexpected(own_error(std::errc::permission_denied,
                                     fmt::format("{} changed while it was opened", place.path().string())));
  if (S_ISDIR(st.st_mode)) return std::unexpected(not_a_regular_file());
  if (int fl = ::fcntl(fd.get(), F_GETFL); fl >= 0) (void)::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
  if (!append && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) return std::unexpected(errno_error(errno));
  return fd;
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

void sync_folder(const WritePlace& place) {
  int fd = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

namespace {

// Everything of a replacement but its bytes, which `fill` writes into the open
// temporary file.
std::expected<void, FileError> replace_file_at(const WritePlace* place,
                                               const std::function<std::expected<void, FileError>(int)>& fill) {
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  if (auto refused = check_replaceable(*place); !refused) return refused;
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());

  remove_stale_temp_files(place->folder_path);
  auto temp = create_replacement_file(*place);
  if (!temp) return std::unexpected(temp.error());
  auto discard = [&](FileError error) -> std::expected<void, FileError> {
    discard_replacement(*temp);
    return std::unexpected(std::move(error));
  };

  if (place->existing) {
    // The replacement keeps the old file's owner and group where allowed (an owner
    // change is the superuser's alone; the group, any group of ours), then its mode:
    // in this order, since a change of owner clears the set-id bits.
    const struct stat& old = *place->existing;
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
  if (auto placed = put_replacement_in_place(*temp, *place); !placed) return placed;
  sync_folder(*place);
  return {};
}

std::expected<void, FileError> replace_file(const fs::path& path,
                                            const std::function<std::expected<void, FileError>(int)>& fill) {
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  auto place = reach_write_place(path);
  if (!place) return std::unexpected(place.error());
  return replace_file_at(&*place, fill);
}

}  // namespace

std::expected<void, FileError> write_file_atomic(const WritePlace& place, std::string_view bytes) {
  return replace_file_at(&place, [&](int fd) { return write_all_and_sync(fd, bytes); });
}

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
