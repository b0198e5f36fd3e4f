// The kept routines as the session lists them: each routine file that parsed, and the
// files that did not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quodra::engine {

/// One routine file that parsed: the routine's name, the file's text and its path.
struct RoutineFile {
  std::string name;
  std::string text;
  std::filesystem::path path;
};

struct KeptRoutineListing {
  std::vector<RoutineFile> routines;  // at most 200, by name
  std::vector<std::string> problems;  // file names, at most 50
  // Why files were passed over because others could have written them, at most 50.
  std::vector<std::string> refused;
  std::uint64_t skipped = 0;
};

}  // namespace quodra::engine
