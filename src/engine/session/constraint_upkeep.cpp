// The hooks of the constraint upkeep.
#include "engine/session/constraint_upkeep.h"

#include <atomic>

namespace quodra::engine {

namespace {
// Holds the function pointers through which the engine core reaches the constraint code above it,
// each null until installed, so the core needs no link to that layer.
std::atomic<ConstraintUpkeep> g_pass{nullptr};
std::atomic<decltype(ConstraintQueries::ref_points)> g_ref_points{nullptr};
std::atomic<decltype(ConstraintQueries::violated)> g_violated{nullptr};
}  // namespace

void install_constraint_upkeep(ConstraintUpkeep pass) { g_pass.store(pass); }

void update_constraints(Session& session, const DrawingPtr& before, bool infer) {
  // One load serves both the test and the call, so a concurrent install cannot change the pointer
  // between them.
  if (ConstraintUpkeep pass = g_pass.load()) pass(session, before, infer);
}

void install_constraint_queries(ConstraintQueries queries) {
  g_ref_points.store(queries.ref_points);
  g_violated.store(queries.violated);
}

ConstraintQueries constraint_queries() { return {g_ref_points.load(), g_violated.load()}; }

}  // namespace quodra::engine
