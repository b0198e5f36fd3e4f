// LOOPS: the closed loops, open chains and junctions that the lines and arcs of the
// current space form where their ends meet within a tolerance. Read only.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult loops_handler(Session& session, const Json& args);
CommandSpec loops_entry();

}  // namespace quodra::engine
