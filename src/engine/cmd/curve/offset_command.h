// OFFSET at the command line: the distance (typed, two points, the last one, or through
// a point), then object and side picks, with the erase, layer, multiple and undo options.
#pragma once

#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> offset_command_factory(Session& session);

}  // namespace quodra::engine
