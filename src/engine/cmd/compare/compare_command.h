// COMPARE, the interactive form of drawing comparison: one typed answer names an open
// drawing or a file.
#pragma once

#include "engine/session/command.h"

namespace quodra::engine {

/// The command carries no state.
CommandPtr new_compare_command();

}  // namespace quodra::engine
