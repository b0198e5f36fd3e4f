// Keeping a constrained drawing consistent after an edit: constraints whose geometry
// is gone are removed, and when the edit left constraints unsatisfied the system is
// solved so that what the user edited stays where it was put and the rest follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"

namespace quodra::constraints {

struct RepairOutcome {
  std::optional<doc::Drawing> drawing;  // none: the drawing stays as it is
  std::vector<std::string> messages;    // for the command line, in order
};

/// `now` is the drawing after the edit, `before` the drawing the edit started from.
RepairOutcome repair_after_edit(const doc::Drawing& now, const doc::Drawing& before);

/// The point references of an entity whose unknowns differ between the drawings; empty
/// when the entity moved as a whole, changed shape or is missing from either.
std::vector<doc::GeomRef> moved_points_of_entity(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h);

}  // namespace quodra::constraints
