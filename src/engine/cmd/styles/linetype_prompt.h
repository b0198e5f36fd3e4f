// -LINETYPE: lists, loads (asking before it replaces a definition) and sets the current
// linetype at the command line, through the steps of the linetype call.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> new_linetype_prompt_command(Session& session);

}  // namespace quodra::engine
