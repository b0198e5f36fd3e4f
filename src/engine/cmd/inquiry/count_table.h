// COUNTTABLE and `counttable`: the block counts of a scope placed as a table.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// `{at, space?|handles?|handle?, nested?}` → `{handle, rows, selfCheck, message}`.
HandlerResult counttable_handler(Session& session, const Json& args);

CommandSpec counttable_entry();

}  // namespace quodra::engine
