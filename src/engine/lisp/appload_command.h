// APPLOAD typed at the command line: asks for one LISP file and loads it.
#pragma once

#include <expected>

#include "engine/session/command.h"
#include "engine/state/command_error.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::lisp {

std::expected<engine::CommandPtr, engine::CommandError> new_appload_command(engine::Session& session);

}  // namespace quodra::lisp
