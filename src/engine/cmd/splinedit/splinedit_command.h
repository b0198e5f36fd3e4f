// SPLINEDIT at the command line: one spline picked, then menus of fit data and control
// vertex edits, each edit run as a structured "splinedit" call and undone one by one
// with the command's own Undo while it runs.
#pragma once

#include <expected>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> splinedit_command_factory(Session& session);

}  // namespace quodra::engine
