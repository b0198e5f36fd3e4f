// File helpers of the interface tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quodra::ui::testing {

/// The whole file; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quodra::ui::testing
