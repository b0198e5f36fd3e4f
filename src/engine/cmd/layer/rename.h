// The structured RENAME of named objects.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {table: layer|linetype|style|dimstyle|block|mleaderstyle|tablestyle|view|ucs|plotstyle, from, to} → null.
HandlerResult rename_api(Session& session, const Json& args);
/// A new -RENAME command at its first prompt (the kind of object).
std::expected<CommandPtr, CommandError> rename_command_factory(Session& session);

}  // namespace quodra::engine
