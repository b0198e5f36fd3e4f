// Tiled viewports of the Model tab and their saved configurations.
#pragma once

#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {option: single|2|3|4|join|save|restore|delete|list, arrangement?, applyTo?, name?,
/// names?, dominant?, join?}
HandlerResult vports_api(Session& session, const Json& args);
/// {index: tile number from 1}
HandlerResult vports_activate_api(Session& session, const Json& args);

/// -vports and vports.activate.
std::vector<CommandSpec> vports_command_specs();

}  // namespace quodra::engine
