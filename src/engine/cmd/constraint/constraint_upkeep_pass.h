// The constraint upkeep the session runs after edits (installed at start).
#pragma once

#include "engine/session/drawing_ptr.h"

namespace quodra::engine {

struct Session;

void constraint_upkeep(Session& session, const DrawingPtr& before, bool infer);

}  // namespace quodra::engine
