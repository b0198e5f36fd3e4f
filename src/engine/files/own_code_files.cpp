// The ownership walk: the real path is opened one folder at a time, never through a
// link, and each step is checked on what was opened, so nothing can be swapped in
// between the check and the read.
#include "engine/files/own_code_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Owns one descriptor and closes it on destruction; -1 stands for none. Copying is deleted, since
// two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  // Swapping hands the old descriptor to the temporary, which closes it when it dies.
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The effective user id counts, as that is the id file access is decided by. Root is accepted
// because it can change the files anyway.
bool trusted_owner(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// Why this folder lets someone else change what is below it; none when it does not.
std::optional<std::string> folder_refusal(const struct stat& st, const fs::path& folder) {
  if (!trusted_owner(st)) return fmt::format("the folder {} belongs to another user", folder.string());
  const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  // In a sticky folder an entry can be renamed or deleted only by its owner, the folder's owner or
  // root. So a root-owned folder with mode 1777 passes, while 0777 without the bit, or 1777 owned
  // by this user, is refused.
  const bool sticky_root = st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0;
  if (others_write && !sticky_root) return fmt::format("the folder {} may be written by other users", folder.string());
  return std::nullopt;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_own_code_file(const fs::path& path, std::uint64_t limit) {
  if (assistant_file_flag()) return std::optional<std::string>();
  char resolved[PATH_MAX];
  // Links are resolved here, once. A link met later in the walk must therefore have appeared
  // since, which is why O_NOFOLLOW can treat it as a replacement.
  if (!::realpath(path.c_str(), resolved)) return std::optional<std::string>();  // missing
  const fs::path real(resolved);

  // O_PATH is enough for fstat and openat and needs no read permission on the folder itself.
  Fd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::optional<std::string>();
  // The text path serves the messages alone; the opening goes through the descriptor in `dir`.
  fs::path walked = "/";
  struct stat st {};
  if (::fstat(dir.get(), &st) != 0) return std::optional<std::string>();
  if (auto why = folder_refusal(st, walked)) return std::unexpected(*why);

  const fs::path name = real.filename();
  // For /home/u/a.lsp the steps are "home" and "u", each opened relative to the folder checked
  // just before it; "a.lsp" is left for the last open.
  for (const fs::path& part : real.parent_path().relative_path()) {
    walked /= part;
    Fd next(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      // These two mean that something other than a folder now has the name. Other failures, such
      // as a folder that has vanished, count as missing.
      if (errno == ELOOP || errno == ENOTDIR)
        return std::unexpected(fmt::format("the folder {} was replaced while it was checked", walked.string()));
      return std::optional<std::string>();
    }
    if (::fstat(next.get(), &st) != 0) return std::optional<std::string>();
    if (auto why = folder_refusal(st, walked)) return std::unexpected(*why);
    // The parent's descriptor passes into `next` and is closed at the end of this turn, so a deep
    // path holds no more than two open.
    dir = std::move(next);
  }

  // O_NONBLOCK: a FIFO under the name must not stall the start.
  Fd file(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ELOOP) return std::unexpected(fmt::format("{} was replaced while it was checked", real.string()));
    return std::optional<std::string>();
  }
  if (::fstat(file.get(), &st) != 0) return std::optional<std::string>();
  if (!S_ISREG(st.st_mode)) return std::unexpected(fmt::format("{} is not a plain file", real.string()));
  if (!trusted_owner(st)) return std::unexpected(fmt::format("{} belongs to another user", real.string()));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return std::unexpected(fmt::format("{} may be written by other users", real.string()));
  if (static_cast<std::uint64_t>(st.st_size) > limit)
    return std::unexpected(fmt::format("{} is larger than the {}-byte limit", real.string(), limit));

  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::optional<std::string>();
    if (n == 0) break;
    // The size was checked above, but the file may have grown since, so the limit is held again on
    // the bytes really read.
    if (bytes.size() + std::size_t(n) > limit)
      return std::unexpected(fmt::format("{} is larger than the {}-byte limit", real.string(), limit));
    bytes.append(chunk, std::size_t(n));
  }
  // An empty file gives an empty string, which is not the same answer as none.
  return std::optional<std::string>(std::move(bytes));
}

}  // namespace quodra::engine
