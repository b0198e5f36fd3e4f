// System libraries the assistant opens when it first needs them: a run that never
// signs in or calls the service (an open, a conversion) does not load them, nor the
// dozens of libraries they bring in.
#pragma once

#include <expected>
#include <string>

namespace quodra::assistant {

/// A system library opened by its file name and kept open for the rest of the run;
/// the error is a sentence naming it.
std::expected<void*, std::string> open_system_library(const char* file_name);

/// The address of a function of an opened library; the error names the function.
std::expected<void*, std::string> library_function(void* library, const char* file_name, const char* name);

/// Sets `out` to the function `name` of the library, or fills `error` (when still empty).
template <class F>
void take_library_function(void* library, const char* file_name, const char* name, F& out, std::string& error) {
  auto f = library_function(library, file_name, name);
  if (f) out = reinterpret_cast<F>(*f);
  else if (error.empty()) error = f.error();
}

}  // namespace quodra::assistant
