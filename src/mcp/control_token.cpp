// The control token file: path rule, exclusive private creation and the checked read.
#include "mcp/control_token.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/utf8.h"

namespace quodra::mcp {

namespace {

// Keeps a secret in one file per port: the writer replaces that file and the reader hands back its
// trimmed text. Both build the name with control_token_path() and put the folder through
// check_private_folder() before they open the file in it. The reader then checks the opened
// descriptor rather than the name, so the file it judged is the file it reads. Failures come back
// as a TokenError whose text is made without the token.
constexpr std::size_t kReadLimit = 1024;

TokenError system_error(int err, const std::filesystem::path& path) {
  return {std::error_code(err, std::system_category()), fmt::format("{}: {}", path.string(), std::strerror(err))};
}

TokenError invalid_data(std::string message) {
  return {std::make_error_code(std::errc::illegal_byte_sequence), std::move(message)};
}

// Owns one descriptor and closes it on every return path. A failed open() leaves a negative value,
// which is kept but not closed; copying is barred because two owners would close the same number
// twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder must be a real directory of this user that nobody else may enter.
std::expected<void, TokenError> check_private_folder(const std::filesystem::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(system_error(errno, folder));
  // lstat() does not follow a link, so a link to a directory fails S_ISDIR. The mask 077 covers
  // all group and other bits: 0755 & 077 is 055 and refused, 0700 & 077 is 0 and passes.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return std::unexpected(TokenError{std::make_error_code(std::errc::permission_denied),
                                      fmt::format("{}: the control token folder must be a private folder of this user "
                                                  "(mode 0700)",
                                                  folder.string())});
  return {};
}

}  // namespace

std::expected<std::filesystem::path, TokenError> control_token_path(std::uint16_t port) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime || runtime[0] != '/')
    return std::unexpected(TokenError{std::make_error_code(std::errc::no_such_file_or_directory),
                                      "XDG_RUNTIME_DIR is required for a private control token"});
  return std::filesystem::path(runtime) / "quodra" / fmt::format("vantel-control-{}.token", port);
}

std::expected<ControlToken, TokenError> read_control_token(std::uint16_t port) {
  auto path = control_token_path(port);
  if (!path) return std::unexpected(path.error());
  if (auto ok = check_private_folder(path->parent_path()); !ok) return std::unexpected(ok.error());

  // O_NONBLOCK: a FIFO planted under the name must not stall the caller.
  Fd fd(::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ELOOP) return std::unexpected(invalid_data("the control token is not a plain file"));
    return std::unexpected(system_error(errno, *path));
  }
  struct stat st {};
  // fstat() looks at the open file, so a rename after open() cannot swap what is checked. O_RDONLY
  // also opens a directory, which S_ISREG then turns away.
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(system_error(errno, *path));
  if (!S_ISREG(st.st_mode)) return std::unexpected(invalid_data("the control token is not a plain file"));
  if (st.st_uid != ::geteuid())
    return std::unexpected(TokenError{std::make_error_code(std::errc::permission_denied),
                                      "the control token file belongs to another user"});
  if ((st.st_mode & 077) != 0)
    return std::unexpected(TokenError{std::make_error_code(std::errc::permission_denied),
                                      "the control token file may be read by other users; it must have mode 0600"});

  std::string bytes(kReadLimit, '\0');
  std::size_t got = 0;
  // read() may deliver fewer bytes than asked, so the loop goes on until the limit or the end of
  // the file. A longer file is no error; its bytes after 1024 are left unread, and a character cut
  // there fails the UTF-8 check.
  while (got < kReadLimit) {
    ssize_t n = ::read(fd.get(), bytes.data() + got, kReadLimit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error(errno, *path));
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  if (auto bad = base::first_invalid_utf8(bytes))
    return std::unexpected(invalid_data(fmt::format("stream did not contain valid UTF-8 (byte {})", *bad)));
  std::string_view token = base::trim_unicode(bytes);
  if (token.empty()) return std::unexpected(invalid_data("empty control token"));
  return std::string(token);
}

std::expected<void, TokenError> write_control_token(std::uint16_t port, std::string_view token) {
  auto path = control_token_path(port);
  if (!path) return std::unexpected(path.error());
  std::filesystem::path folder = path->parent_path();
  // An existing entry is accepted here because the check after it decides on type, owner and mode.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_error(errno, folder));
  if (auto ok = check_private_folder(folder); !ok) return std::unexpected(ok.error());
  // The old name has to go first, since O_EXCL fails on any existing entry. unlink() removes a
  // link itself, not what it points to.
  if (::unlink(path->c_str()) != 0 && errno != ENOENT) return std::unexpected(system_error(errno, *path));
  Fd fd(::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(system_error(errno, *path));
  // The umask can take bits away from the mode given to open(); fchmod() sets exactly 0600.
  if (::fchmod(fd.get(), 0600) != 0) return std::unexpected(system_error(errno, *path));
  std::size_t done = 0;
  while (done < token.size()) {
    ssize_t n = ::write(fd.get(), token.data() + done, token.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error(errno, *path));
    done += std::size_t(n);
  }
  if (::fsync(fd.get()) != 0) return std::unexpected(system_error(errno, *path));
  return {};
}

}  // namespace quodra::mcp
