// A private scratch folder for one test, removed with everything in it afterwards, and
// targets that a save refuses.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace quodra::engine {

/// Named by the process and the running test, so tests run side by side never share one.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("quodra_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

/// Two targets in a folder that the one write road refuses, each for a reason of its own:
/// a read-only file holding "kept" and a FIFO.
struct RefusedTargets {
  std::string read_only;
  std::string fifo;
};
inline RefusedTargets make_refused_targets(const std::filesystem::path& folder, const std::string& extension) {
  RefusedTargets t{(folder / ("kept" + extension)).string(), (folder / ("pipe" + extension)).string()};
  std::ofstream(t.read_only) << "kept";
  std::filesystem::permissions(t.read_only, std::filesystem::perms::owner_read);
  EXPECT_EQ(::mkfifo(t.fifo.c_str(), 0600), 0);
  return t;
}

}  // namespace quodra::engine
