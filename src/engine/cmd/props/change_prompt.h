// CHANGE at the command line.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// A new CHANGE at its selection (or, with objects pre-selected, its change point) prompt.
std::expected<CommandPtr, CommandError> new_change_command(Session& session);

}  // namespace quodra::engine
