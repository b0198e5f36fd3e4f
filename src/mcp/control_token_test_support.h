// A private runtime folder for token tests: XDG_RUNTIME_DIR points at a fresh 0700
// folder for the life of the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace quodra::mcp::testing {

struct RuntimeDir {
  std::filesystem::path path;
  RuntimeDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quodra-mcp-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeDir() {
    std::error_code ec;
    std::filesystem::permissions(path / "quodra", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  RuntimeDir(const RuntimeDir&) = delete;
  RuntimeDir& operator=(const RuntimeDir&) = delete;
};

}  // namespace quodra::mcp::testing
