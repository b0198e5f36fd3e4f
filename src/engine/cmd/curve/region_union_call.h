// UNION of regions: the structured call and the typed command that selects the regions.
#pragma once

#include <expected>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

HandlerResult union_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> union_command_factory(Session& session);

}  // namespace quodra::engine
