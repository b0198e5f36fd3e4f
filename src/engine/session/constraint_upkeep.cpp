// The hook of the constraint upkeep.
#include "engine/session/constraint_upkeep.h"

#include <atomic>

namespace quodra::engine {

namespace {
std::atomic<ConstraintUpkeep> g_pass{nullptr};
}  // namespace

void install_constraint_upkeep(ConstraintUpkeep pass) { g_pass.store(pass); }

void run_constraint_upkeep(Session& session, const DrawingPtr& before, bool infer) {
  if (ConstraintUpkeep pass = g_pass.load()) pass(session, before, infer);
}

}  // namespace quodra::engine
