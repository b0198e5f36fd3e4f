// The DWG reader's child process: fork, limit, read, send the result back over a pipe;
// the parent reads with a bounded size and a deadline and kills a child that overruns.
#include "dwg/bridge/reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace quodra::dwg {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::uint64_t current_address_space() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool write_u64(int fd, std::uint64_t v) { return write_all(fd, &v, sizeof v); }
bool write_text(int fd, std::string_view s) { return write_u64(fd, s.size()) && write_all(fd, s.data(), s.size()); }

/// The reply: 'O', the count, the warnings, the types left out with their counts and the
/// text; or 'E' and the failure text.
bool send_result(int fd, const std::expected<DwgImport, std::string>& r) {
  if (!r) return write_all(fd, "E", 1) && write_text(fd, r.error());
  if (!write_all(fd, "O", 1) || !write_u64(fd, r->unreadable_records) || !write_u64(fd, r->warnings.size())) return false;
  for (const auto& w : r->warnings)
    if (!write_text(fd, w)) return false;
  if (!write_u64(fd, r->left_out_types.size())) return false;
  for (const auto& [type, n] : r->left_out_types)
    if (!write_text(fd, type) || !write_u64(fd, n)) return false;
  return write_text(fd, r->dxf_text);
}

/// Reads a reply back; none when it is cut short or malformed.
std::optional<std::expected<DwgImport, std::string>> parse_reply(std::string_view reply) {
  std::size_t pos = 1;
  auto u64 = [&](std::uint64_t& v) {
    if (reply.size() - pos < sizeof v) return false;
    std::memcpy(&v, reply.data() + pos, sizeof v);
    pos += sizeof v;
    return true;
  };
  auto text = [&](std::string& out) {
    std::uint64_t n = 0;
    if (!u64(n) || n > reply.size() - pos) return false;
    out.assign(reply.substr(pos, n));
    pos += n;
    return true;
  };
  if (reply.empty()) return std::nullopt;
  if (reply[0] == 'E') {
    std::string message;
    if (!text(message) || pos != reply.size()) return std::nullopt;
    return std::expected<DwgImport, std::string>(std::unexpected(std::move(message)));
  }
  if (reply[0] != 'O') return std::nullopt;
  DwgImport result;
  std::uint64_t count = 0;
  if (!u64(result.unreadable_records) || !u64(count)) return std::nullopt;
  // Each warning takes at least its length word.
  if (count > (reply.size() - pos) / 8) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string w;
    if (!text(w)) return std::nullopt;
    result.warnings.push_back(std::move(w));
  }
  // Each type takes its length word and its count.
  if (!u64(count) || count > (reply.size() - pos) / 16) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string type;
    std::uint64_t n = 0;
    if (!text(type) || !u64(n)) return std::nullopt;
    result.left_out_types[std::move(type)] = n;
  }
  if (!text(result.dxf_text) || pos != reply.size()) return std::nullopt;
  return std::expected<DwgImport, std::string>(std::move(result));
}

[[noreturn]] void child_main(int fd, const std::function<std::expected<DwgImport, std::string>()>& work,
                             const ReaderLimits& limits) {
  // A fault must end the child, not run a handler the parent installed.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGXCPU}) ::signal(sig, SIG_DFL);
  // So must a termination signal (one the parent ignores stays ignored): the parent's
  // handler would remove the temporary files of the parent's saves.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old{};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::signal(sig, SIG_DFL);
  }
  if (limits.extra_address_space != 0 && !kAddressSanitizer) {
    const std::uint64_t base = current_address_space();
    const rlim_t cap = static_cast<rlim_t>(base + limits.extra_address_space);
    rlimit as{cap, cap};
    ::setrlimit(RLIMIT_AS, &as);
  }
  if (limits.cpu_seconds != 0) {
    rlimit cpu{limits.cpu_seconds, limits.cpu_seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
  }
  bool sent = false;
  try {
    sent = send_result(fd, work());
  } catch (...) {
    ::_exit(70);
  }
  ::close(fd);
  ::_exit(sent ? 0 : 71);
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ReaderLimits reader_limits_for(std::uint64_t dwg_bytes, std::uint64_t max_dxf_bytes) {
  ReaderLimits limits;
  // The document of a file takes some tens of times its size; the text and the passes'
  // copies take up to three times the DXF limit.
  limits.extra_address_space = (std::uint64_t(2) << 30) + 32 * dwg_bytes + 3 * max_dxf_bytes;
  limits.max_reply_bytes = max_dxf_bytes + (64u << 20);
  return limits;
}

std::expected<DwgImport, std::string> run_in_child(const std::function<std::expected<DwgImport, std::string>()>& work,
                                                   const ReaderLimits& limits) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return std::unexpected(std::string("DWG: couldn't start the DWG reader: ") + std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return std::unexpected(std::string("DWG: couldn't start the DWG reader: ") + std::strerror(e));
  }
  if (pid == 0) {
    ::close(fds[0]);
    child_main(fds[1], work, limits);
  }
  ::close(fds[1]);
  const int fd = fds[0];
  const auto deadline = std::chrono::steady_clock::now() + limits.wall_time;
  std::string reply;
  bool ok = true;
  char buffer[1 << 16];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ok = false;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1'000'000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (ready == 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    if (reply.size() + static_cast<std::size_t>(n) > limits.max_reply_bytes) {
      ok = false;
      break;
    }
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) {
    kill_and_reap(pid);
    return std::unexpected(std::string(kReaderFailed));
  }
  // The pipe is closed: the child is finishing. It still gets the rest of the deadline.
  int status = 0;
  while (true) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return std::unexpected(std::string(kReaderFailed));
    if (std::chrono::steady_clock::now() >= deadline) {
      kill_and_reap(pid);
      return std::unexpected(std::string(kReaderFailed));
    }
    ::usleep(2'000);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(std::string(kReaderFailed));
  auto parsed = parse_reply(reply);
  if (!parsed) return std::unexpected(std::string(kReaderFailed));
  return std::move(*parsed);
}

std::expected<DwgImport, std::string> import_dwg_isolated(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                          std::uint64_t max_dxf_bytes) {
  // The size limit is checked before a child is started for a file that is refused anyway.
  if (bytes.size() > max_dwg_bytes) return import_dwg(bytes, max_dwg_bytes, max_dxf_bytes);
  return run_in_child([&] { return import_dwg(bytes, max_dwg_bytes, max_dxf_bytes); },
                      reader_limits_for(bytes.size(), max_dxf_bytes));
}

}  // namespace quodra::dwg
