#include "io/printing/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "base/utf8.h"
#include "doc/text_filters.h"

extern char** environ;

namespace quodra::io {

namespace {

using Clock = std::chrono::steady_clock;

// After the tool ends, a grandchild may still hold its pipes open: wait this long for
// each stream to close, one stream after the other.
constexpr auto kDrainAfterExit = std::chrono::seconds(2);
constexpr int kPollMs = 20;

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct Stream {
  Fd fd;
  std::string* kept;
  bool open() const { return fd.fd >= 0; }
};

// Reads what is there; closes the stream at its end or on a read error.
void read_some(Stream& s) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(s.fd.fd, buf, sizeof buf);
    if (n > 0) {
      std::size_t room = kToolOutputLimit - std::min(kToolOutputLimit, s.kept->size());
      s.kept->append(buf, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    s.fd.reset();
    return;
  }
}

// What is still to be written to the tool's standard input.
struct Feed {
  Fd fd;
  std::string_view rest;
  bool open() const { return fd.fd >= 0; }
};

// Writes what the pipe takes now; closes it once all is written, or on a write error (a
// tool that stops reading only ends the writing). A write to a pipe whose reader is gone
// raises SIGPIPE: it is held for the write and taken back when the write raised it.
void write_some(Feed& f) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  while (!f.rest.empty()) {
    const ssize_t n = ::write(f.fd.fd, f.rest.data(), f.rest.size());
    if (n > 0) {
      f.rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EPIPE && !already_pending) {
      const timespec now{0, 0};
      sigtimedwait(&pipe_signal, nullptr, &now);
    }
    f.fd.reset();
    break;
  }
  if (f.open() && f.rest.empty()) f.fd.reset();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Waits up to `ms` for output, or for room in the input pipe, and reads or writes.
void pump(Stream* streams, Feed& feed, int ms) {
  pollfd fds[3];
  int count = 0;
  Stream* which[2];
  for (int i = 0; i < 2; ++i)
    if (streams[i].open()) {
      fds[count] = {streams[i].fd.fd, POLLIN, 0};
      which[count++] = &streams[i];
    }
  const int readers = count;
  if (feed.open()) fds[count++] = {feed.fd.fd, POLLOUT, 0};
  if (count == 0) {
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  int r = ::poll(fds, static_cast<nfds_t>(count), ms);
  if (r <= 0) return;
  for (int i = 0; i < readers; ++i)
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) read_some(*which[i]);
  if (count > readers && (fds[readers].revents & (POLLOUT | POLLHUP | POLLERR))) write_some(feed);
}

std::vector<std::string> child_environment(const ToolCommand& command) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : command.env)
      if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
        replaced = true;
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : command.env) env.push_back(name + "=" + value);
  return env;
}

}  // namespace

std::expected<ToolOutput, std::string> run_with_time_limit(const ToolCommand& command,
                                                          std::optional<std::string_view> input, std::uint64_t seconds) {
  const std::string name = base::utf8_lossy(std::filesystem::path(command.program).filename().string());
  auto fail = [&](int err) { return std::unexpected(fmt::format("{}: {}", name, std::strerror(err))); };
  int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(errno);
  Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return fail(errno);
  Fd err_read(err_pipe[0]), err_write(err_pipe[1]);
  if (input && ::pipe2(in_pipe, O_CLOEXEC) != 0) return fail(errno);
  Fd in_read(in_pipe[0]), in_write(in_pipe[1]);
  for (int fd : {out_pipe[0], err_pipe[0], in_pipe[1]})
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The tool starts with default signal handling whatever this process ignores (SIGPIPE,
  // SIGXFSZ).
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args{command.program};
  args.insert(args.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = child_environment(command);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return fail(spawned);
  out_write.reset();
  err_write.reset();
  in_read.reset();

  ToolOutput result;
  Stream streams[2] = {{std::move(out_read), &result.out}, {std::move(err_read), &result.err}};
  Feed feed{std::move(in_write), input.value_or(std::string_view())};
  if (feed.open() && feed.rest.empty()) feed.fd.reset();  // nothing to say: the tool reads its end at once
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      int err = errno;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return fail(err);
    }
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return std::unexpected(fmt::format("{} did not finish within {} s", name, seconds));
    }
    pump(streams, feed, kPollMs);
  }
  feed.fd.reset();  // the tool has ended: nobody reads the rest
  // Each stream gets its own wait, standard output's first and then standard error's,
  // both streams read all along: standard error closing late after a quick standard
  // output still arrives. A stream that did not reach its end within its wait is
  // incomplete, so none of it is taken.
  bool complete[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const auto until = Clock::now() + kDrainAfterExit;
    while (streams[i].open() && Clock::now() < until) pump(streams, feed, kPollMs);
    complete[i] = !streams[i].open();
  }
  for (int i = 0; i < 2; ++i)
    if (!complete[i]) streams[i].kept->clear();
  result.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

std::string tool_error_text(std::string_view err, std::string_view name) {
  const std::string text = base::utf8_lossy(err);
  std::string joined;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = base::trim_unicode(std::string_view(text).substr(start, end - start));
    // PowerShell can write its errors as a serialized stream: a "#<" header and an XML
    // body, neither of which means anything to the user.
    if (!line.empty() && !line.starts_with("#<") && !line.starts_with("<Objs")) {
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    start = end + 1;
  }
  std::string out = doc::printable_prefix(joined, 500);
  if (out.empty()) return fmt::format("{} failed", name);
  return out;
}

}  // namespace quodra::io
