// The typed FILLET and CHAMFER commands: two picks round or bevel the corner between
// two objects, or one pick treats every corner of a polyline, with their settings,
// Multiple mode and an Undo of their own.
#pragma once

#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> fillet_command_factory(Session& session);
std::expected<CommandPtr, CommandError> chamfer_command_factory(Session& session);

}  // namespace quodra::engine
