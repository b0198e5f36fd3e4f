// After an edit: constraints of erased objects removed, and the constrained geometry
// solved again around what the user edited.
#include "engine/cmd/constraint/constraint_upkeep_pass.h"

#include "constraints/upkeep.h"
#include "engine/session/session.h"

namespace quodra::engine {

void constraint_upkeep(Session& session, const DrawingPtr& before, bool /*infer*/) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !before || slot->drawing == before || slot->drawing->constraints.empty()) return;
  constraints::RepairOutcome r = constraints::repair_after_edit(*slot->drawing, *before);
  if (r.drawing) slot->drawing = std::make_shared<const doc::Drawing>(std::move(*r.drawing));
  for (const std::string& m : r.messages) session_echo(session, m);
}

}  // namespace quodra::engine
