// The command-line forms: GEOMCONSTRAINT (a kind, then picks), DIMCONSTRAINT (a type,
// picks, then a value or name=expression) and CONSTRAINTINFER (0 or 1).
#pragma once

#include <optional>

#include "constraints/kinds.h"
#include "engine/cmd/constraint/constraint_refs.h"
#include "engine/session/command.h"

namespace quodra::engine {

CommandPtr new_geomconstraint_command(std::optional<constraints::ConstraintKind> kind);
CommandPtr new_dimconstraint_command(std::optional<DimConstraintType> type);
CommandPtr new_constraintinfer_command();
/// AUTOCONSTRAIN, DELCONSTRAINT, CONSTRAINTBAR and DCDISPLAY: objects selected, then
/// acted on, the result echoed.
enum class ConstraintSelectionMode { Autoconstrain, DelConstraint, ConstraintBar, DcDisplay };
CommandPtr new_constraint_selection_command(ConstraintSelectionMode mode);

}  // namespace quodra::engine
