// Keeping a constrained drawing consistent after an edit: constraints whose geometry
// is gone are removed, fixed geometry keeps its place, and the system is solved so that
// what the user edited stays where it was put and the rest follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "constraints/system.h"
#include "doc/drawing.h"

namespace quodra::constraints {

struct RepairOutcome {
  std::optional<doc::Drawing> drawing;  // none: the drawing stays as it is
  std::vector<std::string> messages;    // for the command line, in order
};

/// `now` is the drawing after the edit, `before` the drawing the edit started from.
RepairOutcome repair_after_edit(const doc::Drawing& now, const doc::Drawing& before);

/// The point references of an entity that moved between the drawings, in order; empty
/// when it moved as a whole, when nothing of it moved, and when it is missing from either
/// or changed shape (then its points cannot be compared one by one).
std::vector<doc::GeomRef> moved_points_of_entity(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h);
/// The parts of an entity whose positions differ between the drawings: the points
/// `moved_points_of_entity` gives, or the whole entity when it moved as a whole or changed
/// shape; none when nothing of it moved or it is missing from either.
std::vector<doc::GeomRef> moved_parts(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h);
/// The moved parts of each entity in turn, appended in handle order.
std::vector<doc::GeomRef> moved_refs_of_handles(const doc::Drawing& a, const doc::Drawing& b,
                                                const std::vector<doc::Handle>& handles);

/// Gives the geometry of the Fix constraints that both drawings hold the values it has
/// in `edited`: the unknowns a reference is made of, or, for a reference without
/// unknowns of its own (an arc's end, a line's midpoint), the whole entity when it moved
/// rigidly. True when `working` changed.
bool take_over_edits(doc::Drawing& working, const doc::Drawing& edited);
/// The Fix constraints on one point without unknowns of its own, held by both drawings,
/// whose point lies elsewhere in `edited`: their ids with that point, as targets for a
/// solve of `working`.
std::vector<FixedTarget> moved_anchor_points(const doc::Drawing& working, const doc::Drawing& edited);

/// Fixed geometry that an edit moved goes back where the previous drawing had it; true
/// when the drawing changed.
bool carry_over_previous_values(doc::Drawing& d, const doc::Drawing& previous);
/// Every point of the constrained geometry (of entities of the same shape in both) that
/// lies elsewhere than in the previous drawing, at its new position.
std::vector<PointTarget> moved_points(const doc::Drawing& d, const doc::Drawing& previous);

}  // namespace quodra::constraints
