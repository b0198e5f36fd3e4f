// Child processes through posix_spawn.
#include "update/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/core.h>

#include "base/utf8.h"

extern char** environ;

namespace quodra::update {
namespace {

constexpr std::size_t kKeptPerStream = 8388608;

struct Spawned {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

// Streams: the null device for all, or pipes for output and errors when `capture`.
std::expected<Spawned, int> spawn(const ProcessCommand& c, bool capture) {
  std::vector<std::string> args{c.program.string()};
  args.insert(args.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy;
  std::vector<char*> envp;
  if (c.environment) {
    env_copy = *c.environment;
    for (std::string& e : env_copy) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (capture && ::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(errno);
  if (capture && ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return std::unexpected(error);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  Spawned s;
  int rc = posix_spawn(&s.pid, c.program.c_str(), &fa, nullptr, argv.data(), c.environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&fa);
  if (capture) {
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    s.out = out_pipe[0];
    s.err = err_pipe[0];
  }
  if (rc != 0) {
    if (capture) {
      ::close(s.out);
      ::close(s.err);
    }
    return std::unexpected(rc);
  }
  return s;
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<std::string> environment_without(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& n : names) dropped = dropped || name == n;
    if (!dropped) out.emplace_back(entry);
  }
  return out;
}

std::string exit_code_text(std::uint32_t code) {
  return code & 0x80000000u ? fmt::format("0x{:x}", code) : std::to_string(code);
}

std::expected<std::string, std::string> run_with_time_limit(const ProcessCommand& command, const std::string& run_name,
                                                            std::chrono::milliseconds limit) {
  auto s = spawn(command, true);
  if (!s) return std::unexpected("couldn't start " + run_name + " (" + std::strerror(s.error()) + ")");
  struct {
    std::string output, errors;
  } result;
  const auto end = std::chrono::steady_clock::now() + limit;
  pollfd fds[2] = {{s->out, POLLIN, 0}, {s->err, POLLIN, 0}};
  int open_streams = 2;
  bool timed_out = false;
  char buf[65536];
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (::poll(fds, 2, int(std::min<long long>(left.count(), 15))) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t k = ::read(fds[i].fd, buf, sizeof buf);
      if (k > 0) {
        // Each stream keeps its first 8 MiB; the rest is read and dropped so the child never
        // blocks on a full pipe and a chatty one cannot exhaust memory.
        std::string& kept = i == 0 ? result.output : result.errors;
        if (kept.size() < kKeptPerStream) kept.append(buf, std::min(std::size_t(k), kKeptPerStream - kept.size()));
      }
      else if (k == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  if (!timed_out) {
    // Output closed; the process may still be ending.
    while (std::chrono::steady_clock::now() < end) {
      pid_t r = ::waitpid(s->pid, &status, WNOHANG);
      if (r == s->pid) {
        const int code = exit_code_of(status);
        if (code == 0) return base::utf8_lossy(result.output);
        // The program's own explanation, when it gave one, is what the caller passes on.
        const std::string errors = base::utf8_lossy(result.errors);
        const std::string_view reason = base::trim_unicode(errors);
        if (!reason.empty()) return std::unexpected(std::string(reason));
        return std::unexpected(run_name + " failed (exit code: " + exit_code_text(std::uint32_t(code)) + ")");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  }
  ::kill(s->pid, SIGKILL);
  ::waitpid(s->pid, &status, 0);
  return std::unexpected(run_name + " didn't finish within " +
                         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " seconds");
}

std::expected<void, std::string> start_in_background(const ProcessCommand& command) {
  auto s = spawn(command, false);
  if (!s) return std::unexpected(std::string("couldn't start it (") + std::strerror(s.error()) + ")");
  const pid_t pid = s->pid;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace quodra::update
