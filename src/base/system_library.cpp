// Opening system libraries with the dynamic loader, as the program's own links would.
#include "base/system_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

namespace quodra::base {

std::expected<void*, std::string> open_system_library(const char* file_name) {
  // Never closed: what was taken from it may be in use until the program ends.
  void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::unexpected(fmt::format("the system library {} could not be loaded: {}", file_name, why ? why : "not found"));
  }
  return library;
}

std::expected<void*, std::string> library_function(void* library, const char* file_name, const char* name) {
  dlerror();
  void* f = dlsym(library, name);
  if (f == nullptr) return std::unexpected(fmt::format("the system library {} has no function {}", file_name, name));
  return f;
}

void* required_library_function(const char* file_name, const char* name) {
  static std::mutex m;
  static std::map<std::string_view, void*> opened;
  std::expected<void*, std::string> f;
  {
    std::lock_guard lock(m);
    void*& library = opened[file_name];
    if (library == nullptr) {
      auto o = open_system_library(file_name);
      if (o) library = *o;
      else f = std::unexpected(o.error());
    }
    if (library != nullptr) f = library_function(library, file_name, name);
  }
  if (!f) {
    std::fprintf(stderr, "quodra: %s\n", f.error().c_str());
    std::_Exit(127);
  }
  return *f;
}

}  // namespace quodra::base
