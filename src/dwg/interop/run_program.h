// For the tests that check our files with independent readers: runs a program by its
// absolute path with an argument list (no shell) and collects what it prints.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace quodra::dwg {

struct ProgramRun {
  int status = -1;     ///< as waitpid gives it; 0 when the program exited with 0
  std::string output;  ///< standard output and error together
};

inline ProgramRun run_program(const std::vector<std::string>& argv) {
  ProgramRun r;
  int fd[2];
  if (argv.empty() || pipe(fd) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fd[0]);
    close(fd[1]);
    return r;
  }
  if (pid == 0) {
    dup2(fd[1], 1);
    dup2(fd[1], 2);
    close(fd[0]);
    close(fd[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fd[1]);
  std::array<char, 4096> buf;
  for (ssize_t n; (n = read(fd[0], buf.data(), buf.size())) > 0;) r.output.append(buf.data(), std::size_t(n));
  close(fd[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

}  // namespace quodra::dwg
