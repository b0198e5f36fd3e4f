// The update run after a command changed the drawing: associative dimensions move
// their attached points to where the objects they hang on are now, and associative
// hatches are rebuilt from their boundary objects (by the pass the hatch commands
// install, since they own the boundary search).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "doc/drawing.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

struct Session;

/// The hatch pass: rebuilds, in the session's current drawing, those of the listed
/// associative hatches whose boundary objects changed since `before`, ends the
/// association of those made or changed off their objects, and echoes what it reports.
using HatchFollowPass = void (*)(Session& session, const doc::Drawing& before, std::span<const doc::Handle> hatches);
/// Sets the hatch pass; the program calls it once at start, with the command families.
void install_hatch_follow_pass(HatchFollowPass pass);

/// Whether an object something is attached to changed from `before` to `after`: it was
/// there before and is gone, or its geometry differs (a change of layer, colour and the
/// like is no change). A handle `before` did not hold has not changed.
bool hatch_source_changed(const doc::Drawing& before, const doc::Drawing& after, doc::Handle handle);

/// The point a snap names on one object; `other` is the second line of a crossing. The
/// one rule for where references resolve and for the points new ones may attach to.
std::optional<geom::Vec2> assoc_snap_point(const doc::EntityKind& kind, const doc::DimSnap& snap,
                                           const doc::EntityKind* other = nullptr);

/// Where an attached point of a dimension is now: none when the object is gone or the
/// snap does not fit its kind.
std::optional<geom::Vec2> resolve_assoc_point(const doc::Drawing& drawing, const doc::DimAssoc& reference);

/// The dimension with each attached point moved to its object in `after`; references
/// that no longer resolve, or that did not hold in `before` (their point lay elsewhere
/// than on `old`, the dimension before the change, or on `dimension` when there is
/// none), are dropped. A dimension the change gave one turn, mirroring, scaling or move
/// together with every object its kept references name keeps its points, and those
/// references are aimed at them; otherwise the kept references stay as they are, and
/// when every attached point moved by one translation, the points no reference drives
/// move with them, so the dimension keeps its shape; an ordinate dimension keeps its
/// origin.
doc::Dimension follow_dimension_assoc(const doc::Dimension& dimension, const doc::Dimension* old,
                                      const doc::Drawing& before, const doc::Drawing& after);

/// Runs both updates on the current document when its drawing is not `before` (and,
/// with a document id, when that document is current). Nothing happens without `before`.
/// A dimension the change touched itself follows from what it was before.
void update_associative_objects(Session& session, const DrawingPtr& before, std::optional<std::uint64_t> document_id);

}  // namespace quodra::engine
