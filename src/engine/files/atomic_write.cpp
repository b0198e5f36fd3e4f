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

}  // namespace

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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return TempFile{UniqueFd(fd), std::move(path)};
    if (errno != EEXIST) return std::unexpected(errno_error(errno));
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

std::expected<void, FileError> write_file_atomic(const fs::path& path, std::string_view bytes) {
  if (assistant_flag()) return std::unexpected(assistant_refusal());
  auto target = settle_write_target(path);
  if (!target) return std::unexpected(target.error());

  struct stat st{};
  std::optional<struct stat> existing;
  if (::lstat(target->c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) existing = st;
  } else if (errno != ENOENT) {
    return std::unexpected(errno_error(errno));
  }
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

  if (existing) {
    // The replacement keeps the old file's mode and, where allowed, its group.
    if (::fchmod(temp->fd.get(), existing->st_mode & 07777) != 0) return discard(errno_error(errno));
    (void)!::fchown(temp->fd.get(), static_cast<uid_t>(-1), existing->st_gid);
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
