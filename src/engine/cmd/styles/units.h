// The drawing's units: the units call and the -UNITS dialogue.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {lunits?, luprec?, aunits?, auprec?, insunits?}: integers clamped into range, other
/// values skipped; answers the five as stored.
HandlerResult units_api(Session& session, const Json& args);

std::expected<CommandPtr, CommandError> new_units_prompt_command(Session& session);

}  // namespace quodra::engine
