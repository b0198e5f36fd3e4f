// The typed TRIM and EXTEND command: edges chosen first (or every object in quick
// mode), then objects picked one by one, by fence or by crossing window, with its own
// undo of each pick.
#pragma once

#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> trim_command_factory(Session& session);
std::expected<CommandPtr, CommandError> extend_command_factory(Session& session);

}  // namespace quodra::engine
