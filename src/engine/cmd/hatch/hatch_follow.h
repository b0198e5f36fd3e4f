// Associative hatches following their boundary objects: a loop rebuilt from the objects it
// was found from, and the pass that runs after every drawing change (two loops are
// compared with `boundaries_match` of hatch_loop_edit.h).
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Why a loop could not be rebuilt: none of its objects is left, or what is left
/// encloses no area.
enum class LoopRefreshFailure { Erased, NoArea };

/// The loop rebuilt from its objects as they are in `after`: the object's own loop when
/// only one object is left and it is closed, else the outline the objects form around
/// the loop's old inside point, carried from the objects' old box into their new one,
/// else the outside of their linework when every one of them takes part in it (an island
/// takes that outside directly). `before` is the drawing the loop was made against; both
/// may be the same drawing.
std::expected<std::vector<geom::PolyVertex>, LoopRefreshFailure> refresh_hatch_loop(const doc::Drawing& before,
                                                                                     const doc::Drawing& after,
                                                                                     const doc::HatchLoop& loop);

/// The vertices as a closed polyline, flattened within the chord tolerance.
std::vector<geom::Vec2> closed_loop_points(std::span<const geom::PolyVertex> vertices, double tolerance);

/// Rebuilds, in the current drawing, the loops of each listed associative hatch one of
/// whose objects changed since `before`. A hatch whose outer loop lost all its objects, or
/// whose loop no longer encloses an area, keeps its loops and stops being associative,
/// with a line on the command line; an island whose objects are all gone is dropped.
/// A listed hatch the change made or changed itself, its objects unchanged, stops being
/// associative without a word when a loop it did not keep exactly is not what its
/// objects enclose (or has none); past the first 1000 new hatches of one change, a new
/// hatch stops being associative unchecked.
void update_associative_hatches(Session& session, const doc::Drawing& before, std::span<const doc::Handle> hatches);

}  // namespace quodra::engine
