// LTSCALE and THICKNESS at the command line: one question each, the current value as
// the default, the typed value handed to the structured call.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> new_ltscale_prompt(Session& session);
std::expected<CommandPtr, CommandError> new_thickness_prompt(Session& session);

}  // namespace quodra::engine
