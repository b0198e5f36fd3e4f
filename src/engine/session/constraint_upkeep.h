// The after-change hook of the constraint commands: after a structured call that edits
// the drawing and at the end of an editing command, the constrained drawing is brought
// back into agreement with its constraints. The constraint commands sit above the
// engine core, so they install the pass at start (engine/cmd/families.cpp).
#pragma once

#include "engine/session/drawing_ptr.h"

namespace quodra::engine {

struct Session;

/// Compares the current document's drawing with `before`; `infer` asks for the
/// constraints new geometry implies as well.
using ConstraintUpkeep = void (*)(Session& session, const DrawingPtr& before, bool infer);
void install_constraint_upkeep(ConstraintUpkeep pass);
/// Runs the installed pass, if any.
void run_constraint_upkeep(Session& session, const DrawingPtr& before, bool infer);

}  // namespace quodra::engine
