// The kept routines as the session lists them: each routine file that parsed, and the
// files that did not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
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

/// Stored routine name (exact text) to the file it was read from.
using RoutineIndex = std::map<std::string, std::filesystem::path>;

/// One entry per routine file, in order; of two with one name the later one's file wins.
void routine_index_by_name(const std::vector<RoutineFile>& routines, RoutineIndex& index);

}  // namespace quodra::engine
