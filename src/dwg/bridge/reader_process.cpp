// The DWG reader program: spawned with the file on its standard input and a pipe for
// the result; it limits itself, reads, and sends the result back. The parent reads with a
// bounded size and a deadline and kills a reader that overruns.
#include "dwg/bridge/reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>


extern char** environ;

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

// The reply: 'O', the count of unreadable records, the warnings and the drawing's DXF
// text; or 'E' and the failure text. Numbers are little-endian as this machine's; a
// warning is its 32-bit length and its bytes, the text its 64-bit length and its bytes.
// The reader writes it into memory the parent made, which the parent seals before it
// reads, so that nothing the reader does after the check can change what was checked.
// The text is read by the DXF reader as any file is: the reply is trusted no further.

struct ReplyHead {
  std::string bytes;
  void byte(char c) { bytes.push_back(c); }
  void u64(std::uint64_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void text(std::string_view s) {
    const auto n = static_cast<std::uint32_t>(s.size());
    bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
    bytes.append(s);
  }
};

// Copies are cut into pieces this large, copied side by side: a large text's first
// touches of the reply's pages are most of its cost.
constexpr std::size_t kCopyPiece = std::size_t(4) << 20;

bool send_result(int fd, const std::expected<DwgImport, std::string>& r) {
  ReplyHead h;
  if (!r) {
    h.byte('E');
    h.text(r.error());
    return write_all(fd, h.bytes.data(), h.bytes.size());
  }
  h.byte('O');
  h.u64(r->unreadable_records);
  h.u64(r->warnings.size());
  for (const auto& w : r->warnings) h.text(std::string_view(w).substr(0, UINT32_MAX));
  const std::string& text = r->dxf_text;
  h.u64(text.size());
  const std::uint64_t total = h.bytes.size() + text.size();
  if (::ftruncate(fd, static_cast<off_t>(total)) != 0) return false;
  void* memory = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return false;
  char* const base = static_cast<char*>(memory);
  std::memcpy(base, h.bytes.data(), h.bytes.size());
  char* const to = base + h.bytes.size();
  tbb::parallel_for(std::size_t(0), (text.size() + kCopyPiece - 1) / kCopyPiece, [&](std::size_t k) {
    const std::size_t at = k * kCopyPiece;
    std::memcpy(to + at, text.data() + at, std::min(kCopyPiece, text.size() - at));
  });
  // The parent's seal needs the memory unmapped.
  return ::munmap(memory, total) == 0;
}

/// Reads a reply back; none when it is cut short or malformed: every count and length is
/// checked against the bytes left, and nothing follows the text.
std::optional<std::expected<DwgHandOver, std::string>> parse_reply(std::string_view reply) {
  std::size_t pos = 1;
  auto take = [&](void* out, std::size_t n) {
    if (reply.size() - pos < n) return false;
    std::memcpy(out, reply.data() + pos, n);
    pos += n;
    return true;
  };
  auto text = [&](std::string_view& out) {
    std::uint32_t n = 0;
    if (!take(&n, sizeof n) || n > reply.size() - pos) return false;
    out = reply.substr(pos, n);
    pos += n;
    return true;
  };
  auto u64 = [&](std::uint64_t& v) { return take(&v, sizeof v); };
  if (reply.empty()) return std::nullopt;
  if (reply[0] == 'E') {
    std::string_view message;
    if (!text(message) || pos != reply.size()) return std::nullopt;
    return std::expected<DwgHandOver, std::string>(std::unexpected(std::string(message)));
  }
  if (reply[0] != 'O') return std::nullopt;
  DwgHandOver result;
  std::uint64_t count = 0;
  if (!u64(result.unreadable_records) || !u64(count)) return std::nullopt;
  // Each warning takes at least its length.
  if (count > (reply.size() - pos) / 4) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view w;
    if (!text(w)) return std::nullopt;
    result.warnings.emplace_back(w);
  }
  std::uint64_t length = 0;
  if (!u64(length) || length != reply.size() - pos) return std::nullopt;
  result.dxf_text = reply.substr(pos);
  return std::expected<DwgHandOver, std::string>(std::move(result));
}

/// The reader's descriptors: the file on its standard input, the reply's memory on this
/// one and, on the next, a pipe it holds open until it has written the reply.
constexpr int kReplyFd = 3;
constexpr int kDoneFd = 4;

/// Where the parent's descriptors wait for the spawn: above the standard ones and the
/// reader's, so that no move onto its number closes another.
constexpr int kFirstHandedFd = 10;

/// What the reader exits with when it cannot do its work at all.
constexpr int kExitThrew = 70;
constexpr int kExitNotSent = 71;
constexpr int kExitOrphan = 72;
constexpr int kExitUsage = 2;

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::string start_failure(std::string_view program, int error) {
  return std::string("DWG: couldn't start the DWG reader ") + std::string(program) + ": " + std::strerror(error);
}

/// Reads all of `fd`, at most `limit` bytes; none when it holds more or cannot be read.
std::optional<std::string> read_all(int fd, std::uint64_t limit) {
  std::string out;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= limit)
    out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return out;
    if (out.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

/// The whole of `fd` read only, shared with whoever else maps it; null when it cannot be
/// mapped (empty, or not a file). With `unmap_aside`, the memory is given back on a
/// thread of its own: the last mapping of a large reply frees its pages, which took
/// longer than building a part of the drawing from them, and nobody waits for it.
std::shared_ptr<const char> map_whole(int fd, std::size_t size, bool unmap_aside = false) {
  if (size == 0) return nullptr;
  void* m = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) return nullptr;
  return std::shared_ptr<const char>(static_cast<const char*>(m), [size, unmap_aside](const char* p) {
    void* at = const_cast<char*>(p);
    if (unmap_aside) try {
        std::thread([at, size] { ::munmap(at, size); }).detach();
        return;
      } catch (...) {
        // No thread to spare: given back here.
      }
    ::munmap(at, size);
  });
}

/// A DWG file whose drawing's text is worth reading on all cores.
constexpr std::size_t kLargeInput = std::size_t(1) << 20;

/// Has every thread of the pool run once, so that the pool's threads are there.
void start_worker_threads() {
  tbb::parallel_for(
      0, tbb::this_task_arena::max_concurrency(),
      [](int) { std::this_thread::sleep_for(std::chrono::microseconds(50)); }, tbb::simple_partitioner());
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

/// A descriptor moved to kFirstHandedFd or above, close-on-exec; the old one is closed.
int lift(int fd) {
  if (fd < 0 || fd >= kFirstHandedFd) return fd;
  const int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstHandedFd);
  const int e = errno;
  ::close(fd);
  errno = e;
  return lifted;
}

/// Starts `program` with `input` on its standard input, `reply` as kReplyFd and `done`
/// as kDoneFd; every other descriptor of this process stays closed in it, and its
/// signals start as a new program's do (the ones this process ignores on purpose, such
/// as a terminal's, stay ignored, except those that must end a faulty reader).
int spawn_reader(const std::string& program, const std::vector<std::string>& args, int input, int reply, int done,
                 pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) return rc;
  if (int rc = posix_spawnattr_init(&attributes); rc != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return rc;
  }
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGXCPU, SIGXFSZ}) sigaddset(&defaults, sig);
  int rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, reply, kReplyFd);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, done, kDoneFd);
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, kDoneFd + 1);
  if (rc == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The reader makes a few hundred megabytes of small records in a fresh process, and
    // first touches of fresh pages were most of its time: its allocator takes huge pages
    // and grows its heap in larger steps, unless the caller tunes the allocator itself.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    static char tunables[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";
    if (!std::getenv("GLIBC_TUNABLES")) env.push_back(tunables);
    env.push_back(nullptr);
    rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), env.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

/// Waits until `fd` reads its end (the reader closed it) or the deadline passes.
bool wait_for_end(int fd, std::chrono::steady_clock::time_point deadline) {
  char buffer[256];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1'000'000)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    // The reader writes nothing here; what it writes all the same is let go.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
  }
}

}  // namespace

ReaderLimits reader_limits_for(std::uint64_t dwg_bytes, std::uint64_t max_dxf_bytes) {
  ReaderLimits limits;
  // The document of a file takes some tens of times its size; its text and the passes'
  // copies take up to three times the DXF limit.
  limits.extra_address_space = (std::uint64_t(2) << 30) + 32 * dwg_bytes + 3 * max_dxf_bytes;
  limits.max_reply_bytes = max_dxf_bytes + max_dxf_bytes / 2 + (64u << 20);
  return limits;
}

namespace {

/// Runs the reader on `input` (its `input_size` bytes), which stays the caller's to close.
std::expected<DwgHandOver, std::string> run_reader_on(const std::string& program, int input, std::uint64_t input_size,
                                                      std::uint64_t max_dwg_bytes, std::uint64_t max_dxf_bytes,
                                                      const ReaderLimits& limits) {
  // The reply comes back in memory the parent makes, so that nobody waits on a pipe.
  const int reply = lift(::memfd_create("dwg-reader-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  int fds[2] = {-1, -1};
  if (reply < 0 || ::pipe2(fds, O_CLOEXEC) != 0 || (fds[0] = lift(fds[0])) < 0 || (fds[1] = lift(fds[1])) < 0) {
    const int e = errno;
    for (int fd : {fds[0], fds[1], reply})
      if (fd >= 0) ::close(fd);
    return std::unexpected(start_failure(program, e));
  }
  const std::vector<std::string> args = {std::to_string(::getpid()), std::to_string(max_dwg_bytes),
                                         std::to_string(max_dxf_bytes), std::to_string(limits.extra_address_space),
                                         std::to_string(limits.cpu_seconds), std::to_string(limits.max_reply_bytes)};
  pid_t pid = 0;
  const int rc = spawn_reader(program, args, input, reply, fds[1], pid);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    ::close(reply);
    return std::unexpected(start_failure(program, rc));
  }
  const auto deadline = std::chrono::steady_clock::now() + limits.wall_time;
  // A large text is read on all cores: their threads are started while the reader
  // works, not once the reply is in.
  if (input_size >= kLargeInput) start_worker_threads();
  const bool ended = wait_for_end(fds[0], deadline);
  ::close(fds[0]);
  // Sealed, the reply cannot change or be mapped for writing again, whatever the reader
  // (or a process it handed the memory to) still does; a reader that kept it mapped for
  // writing, or sealed it itself, is refused.
  std::shared_ptr<const char> memory;
  std::size_t size = 0;
  if (ended &&
      ::fcntl(reply, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) == 0) {
    struct stat st{};
    if (::fstat(reply, &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= limits.max_reply_bytes) {
      size = static_cast<std::size_t>(st.st_size);
      memory = map_whole(reply, size, /*unmap_aside=*/true);
    }
  }
  ::close(reply);
  if (!memory) {
    kill_and_reap(pid);
    return std::unexpected(std::string(kReaderFailed));
  }
  // The reply is read while the reader is ending; it still gets the rest of the deadline.
  auto parsed = parse_reply(std::string_view(memory.get(), size));
  int status = 0;
  while (true) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return std::unexpected(std::string(kReaderFailed));
    if (std::chrono::steady_clock::now() >= deadline) {
      kill_and_reap(pid);
      return std::unexpected(std::string(kReaderFailed));
    }
    ::usleep(500);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !parsed) return std::unexpected(std::string(kReaderFailed));
  if (*parsed) (*parsed)->reply_memory = std::move(memory);
  return std::move(*parsed);
}

}  // namespace

std::expected<DwgHandOver, std::string> run_reader_program(const std::string& program, std::string_view bytes,
                                                         std::uint64_t max_dwg_bytes, std::uint64_t max_dxf_bytes,
                                                         const ReaderLimits& limits) {
  // The bytes go over in memory of their own, which the reader maps.
  const int input = lift(::memfd_create("dwg-reader-input", MFD_CLOEXEC));
  if (input < 0) return std::unexpected(start_failure(program, errno));
  if (!write_all(input, bytes.data(), bytes.size()) || ::lseek(input, 0, SEEK_SET) != 0) {
    const int e = errno;
    ::close(input);
    return std::unexpected(start_failure(program, e));
  }
  auto r = run_reader_on(program, input, bytes.size(), max_dwg_bytes, max_dxf_bytes, limits);
  ::close(input);
  return r;
}

int reader_program_main(int argc, char** argv, const ReaderWork& work) {
  std::optional<std::uint64_t> v[6];
  if (argc == 7)
    for (int i = 0; i < 6; ++i) v[i] = parse_u64(argv[i + 1]);
  if (argc != 7 || !v[0] || !v[1] || !v[2] || !v[3] || !v[4] || !v[5] || *v[4] > UINT32_MAX) {
    std::fputs("quodra-dwg-reader is started by Quodra to open a DWG file; it is not run by hand.\n", stderr);
    return kExitUsage;
  }
  const std::uint64_t parent = *v[0], max_dwg_bytes = *v[1], max_dxf_bytes = *v[2], extra_address_space = *v[3];
  const auto cpu_seconds = static_cast<rlim_t>(*v[4]);
  const auto max_reply_bytes = static_cast<rlim_t>(*v[5]);
  // The reader ends with the program that started it; one that is already gone (the
  // reader is someone else's child now) gets nothing read.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || static_cast<std::uint64_t>(::getppid()) != parent)
    ::_exit(kExitOrphan);
  if (extra_address_space != 0 && !kAddressSanitizer) {
    const rlim_t cap = static_cast<rlim_t>(current_address_space() + extra_address_space);
    rlimit as{cap, cap};
    ::setrlimit(RLIMIT_AS, &as);
  }
  if (cpu_seconds != 0) {
    rlimit cpu{cpu_seconds, cpu_seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
  }
  // The reply's memory grows no larger than the parent takes.
  rlimit reply_size{max_reply_bytes, max_reply_bytes};
  ::setrlimit(RLIMIT_FSIZE, &reply_size);
  bool sent = false;
  try {
    // The file is mapped where it lies, or read; one byte over the limit is read, so that
    // the open itself refuses the file whole.
    struct stat st{};
    std::shared_ptr<const char> mapped;
    std::optional<std::string> read;
    std::string_view bytes;
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        (mapped = map_whole(STDIN_FILENO, static_cast<std::size_t>(st.st_size))))
      bytes = std::string_view(mapped.get(), static_cast<std::size_t>(st.st_size));
    else if ((read = read_all(STDIN_FILENO, max_dwg_bytes == UINT64_MAX ? max_dwg_bytes : max_dwg_bytes + 1)))
      bytes = *read;
    else
      ::_exit(kExitNotSent);
    // Never taken apart: the reader exits as soon as it is sent, and freeing a large
    // drawing's records and pairs took longer than sending them.
    const auto* result = new std::expected<DwgImport, std::string>(work(bytes, max_dwg_bytes, max_dxf_bytes));
    sent = send_result(kReplyFd, *result);
  } catch (...) {
    ::_exit(kExitThrew);
  }
  ::close(kReplyFd);
  ::close(kDoneFd);
  // No exit handlers: the reader's work is done and sent, and nothing of it is kept.
  ::_exit(sent ? 0 : kExitNotSent);
}

std::string reader_program_path() {
  // Installed, the reader sits beside the program; in the build tree, where it was built.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = self.parent_path() / kReaderProgramName;
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return QUODRA_DWG_READER_BUILT;
}

std::expected<DwgHandOver, std::string> import_dwg_file_isolated(int file, std::uint64_t size,
                                                               std::uint64_t max_dwg_bytes,
                                                               std::uint64_t max_dxf_bytes) {
  if (size > max_dwg_bytes) return std::unexpected(dwg_too_large_message(size, max_dwg_bytes));
  // Lifted, as the parent's other descriptors are, above the numbers the reader's take.
  const int input = ::fcntl(file, F_DUPFD_CLOEXEC, kFirstHandedFd);
  if (input < 0) return std::unexpected(start_failure(reader_program_path(), errno));
  auto r = run_reader_on(reader_program_path(), input, size, max_dwg_bytes, max_dxf_bytes,
                         reader_limits_for(size, max_dxf_bytes));
  ::close(input);
  return r;
}

std::expected<DwgHandOver, std::string> import_dwg_isolated(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                            std::uint64_t max_dxf_bytes) {
  // The size limit is checked before a reader is started for a file that is refused anyway.
  if (bytes.size() > max_dwg_bytes)
    if (auto refused = import_dwg(bytes, max_dwg_bytes, max_dxf_bytes); !refused)
      return std::unexpected(std::move(refused.error()));
  return run_reader_program(reader_program_path(), bytes, max_dwg_bytes, max_dxf_bytes,
                            reader_limits_for(bytes.size(), max_dxf_bytes));
}

}  // namespace quodra::dwg
