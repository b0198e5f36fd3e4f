// The file errors the file services make of a failed system call or of their own
// checks. Private to the sources of files/.
#pragma once

#include <string>
#include <system_error>
#include <utility>

#include "engine/files/guarded_files.h"

namespace quodra::engine {

/// The failure of a system call that set errno to `err`, with the system's text.
inline FileError errno_error(int err) {
  std::error_code ec(err, std::generic_category());
  return FileError{ec, ec.message()};
}

/// A failure found by our own checks: its kind and our text.
inline FileError own_error(std::errc kind, std::string message) {
  return FileError{std::make_error_code(kind), std::move(message)};
}

}  // namespace quodra::engine
