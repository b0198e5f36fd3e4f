// System libraries opened when first needed: a run that never uses one (an open that
// shapes no text, a conversion that calls no service) does not load it, nor the
// libraries it brings in.
#pragma once

#include <expected>
#include <string>

namespace quodra::base {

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

/// The function `name` of the system library `file_name` (a name that lasts the run, as a
/// literal does), opened on the first call for it. A library or function the system lacks ends the program with a message naming it,
/// as the loader does for a library linked in the usual way.
void* required_library_function(const char* file_name, const char* name);

namespace detail {
template <class F>
struct Return;
template <class R, class... A>
struct Return<R(A...)> {
  using type = R;
};
template <class R, class... A>
struct Return<R(A...) noexcept> {
  using type = R;
};
}  // namespace detail

}  // namespace quodra::base

/// Defines the C function `name`, as the library's header declares it, as a call of the
/// library's own, found on the first call: a program whose code calls it loads the library
/// only when a call is made. `params` and `args` are its parameter list and the names in it.
#define QUODRA_CALL_ON_DEMAND(file_name, name, params, args)                                  \
  extern "C" typename ::quodra::base::detail::Return<decltype(name)>::type name params {      \
    static const auto f = reinterpret_cast<decltype(&name)>(                                  \
        ::quodra::base::required_library_function(file_name, #name));                         \
    return f args;                                                                            \
  }
