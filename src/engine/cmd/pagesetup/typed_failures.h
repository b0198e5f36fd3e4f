// How a typed command shows the failure of the call it ran: the message alone for
// refused arguments (the command line already names the command), else the full text.
#pragma once

#include <string>
#include <variant>

#include "engine/state/command_error.h"

namespace quodra::engine {

inline std::string typed_failure_text(const CommandError& e) { return e.typed_text(); }

}  // namespace quodra::engine
