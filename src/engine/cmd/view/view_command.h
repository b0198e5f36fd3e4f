// VIEW typed at the command line: an option, then names, corners or a yes/no answer,
// carried out by the named-view operations.
#pragma once

#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

/// A VIEW command at its option prompt.
std::expected<CommandPtr, CommandError> new_view_command(Session& session);

}  // namespace quodra::engine
