// The typed PEDIT command.
#pragma once

#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

std::expected<CommandPtr, CommandError> pedit_command_factory(Session& session);

}  // namespace quodra::engine
