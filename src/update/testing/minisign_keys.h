// Test keys made by the minisign program at test time, and signatures made with them.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/testing/test_files.h"

namespace quodra::update::testing {

class MinisignKeys {
 public:
  explicit MinisignKeys(const std::string& tag) {
    dir_ = std::filesystem::temp_directory_path() / ("quodra_keys_" + std::to_string(getpid()) + "_" + tag);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    run("/usr/bin/minisign -G -W -p " + q(dir_ / "k.pub") + " -s " + q(dir_ / "k.sec") + " >/dev/null 2>&1");
    std::istringstream pub(read_file(dir_ / "k.pub"));
    std::string line;
    std::getline(pub, line);
    std::getline(pub, public_key_);
  }
  ~MinisignKeys() { std::filesystem::remove_all(dir_); }

  /// The base64 public key line, as the update keys text holds it.
  const std::string& public_key() const { return public_key_; }
  /// The .minisig text of `bytes`; legacy mode signs without the pre-hash.
  std::string sign(const std::string& bytes, bool legacy = false) const {
    const auto file = dir_ / "data";
    std::ofstream(file, std::ios::binary) << bytes;
    std::filesystem::remove(dir_ / "data.minisig");
    run("/usr/bin/minisign -S " + std::string(legacy ? "-l " : "") + "-s " + q(dir_ / "k.sec") + " -m " + q(file) +
        " -x " + q(dir_ / "data.minisig") + " -t test >/dev/null 2>&1");
    return read_file(dir_ / "data.minisig");
  }
  const std::filesystem::path& folder() const { return dir_; }

 private:
  static std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  static void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
  std::filesystem::path dir_;
  std::string public_key_;
};

}  // namespace quodra::update::testing
