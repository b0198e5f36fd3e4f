// The names of this process's threads, as the system shows them.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace quodra::assistant::testing {

/// Whether a thread of this process is named `name`, waiting up to two seconds for one to be.
inline bool thread_named(const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  do {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      std::ifstream comm(task.path() / "comm");
      std::string line;
      if (std::getline(comm, line) && line == name) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace quodra::assistant::testing
