// The typed dimension-style commands: -DIMSTYLE (save, restore, list and apply the
// current settings) and DIMSTYLE's save-as (a dimension's settings as a new style).
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// A new -DIMSTYLE at its option prompt.
std::expected<CommandPtr, CommandError> new_dimstyle_prompt_command(Session& session);
/// A new save-as command: it asks for the name at once when the selection holds a
/// dimension, else for a dimension first.
std::expected<CommandPtr, CommandError> new_save_dimstyle_command(Session& session);

}  // namespace quodra::engine
