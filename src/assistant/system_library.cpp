// Opening system libraries with the dynamic loader, as the program's own links would.
#include "assistant/system_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace quodra::assistant {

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

}  // namespace quodra::assistant
