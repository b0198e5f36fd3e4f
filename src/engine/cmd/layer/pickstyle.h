// PICKSTYLE: whether a pick of one member of a selectable group selects the group.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {value?: 0..3} → {value, message}; without a value, group selection is switched.
HandlerResult pickstyle_api(Session& session, const Json& args);
/// The classic PICKSTYLE command, offering the value it found as the default.
std::expected<CommandPtr, CommandError> new_pickstyle_command(Session& session);

}  // namespace quodra::engine
