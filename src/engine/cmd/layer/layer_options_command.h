// The classic -LAYER command object.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// A new -LAYER command at its option menu.
std::expected<CommandPtr, CommandError> layer_options_command_factory(Session& session);

}  // namespace quodra::engine
