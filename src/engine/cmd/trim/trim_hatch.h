// Trimming a hatch at a pick: the region of its area that the cutting edges and its
// loops close around the pick stops being hatched.
#pragma once

#include "engine/cmd/trim/trim_geometry.h"

namespace quodra::engine {

/// The hatch with new loops (empty when nothing stays hatched), or a failure: no_cut_error
/// when no edge crosses its loops, "Pick a point inside the hatched area." when the pick
/// cannot be moved into it, and refusals of hatches too large or without usable loops.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_hatch_at_pick(const doc::Hatch& hatch,
                                                                             const EdgeSegments& edges, geom::Vec2 pick);

}  // namespace quodra::engine
