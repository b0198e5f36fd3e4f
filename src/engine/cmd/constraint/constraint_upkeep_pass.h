// The constraint upkeep the session runs after edits (installed at start).
#pragma once

#include "engine/session/constraint_upkeep.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

struct Session;

void constraint_upkeep(Session& session, const DrawingPtr& before, bool infer);

/// The points and segments of the object that the constraint model lays out; nothing
/// for an object it cannot take.
ConstraintRefPoints constraint_ref_points(const doc::Drawing& d, doc::Handle h);
/// What the trim upkeep asks of the constraint model: the points above and the
/// constraints not satisfied.
ConstraintQueries constraint_model_queries();

}  // namespace quodra::engine
