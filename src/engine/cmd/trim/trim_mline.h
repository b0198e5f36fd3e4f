// Trimming a multiline at a pick, element line by element line.
#pragma once

#include "engine/cmd/trim/trim_geometry.h"

namespace quodra::engine {

/// The multilines that stay; "The cutting edges must cross every line of the
/// multiline." when only some element lines are crossed on the side that goes.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_mline_at_pick(const doc::MLine& mline,
                                                                             const EdgeSegments& edges, geom::Vec2 pick);

/// The multiline with its end nearer the pick grown to the boundary: each element line
/// to its own hit, the vertex line as far as the cap angle asks.
std::expected<doc::EntityKind, CommandError> extend_mline_at_pick(const doc::MLine& mline, const EdgeSegments& edges,
                                                                  geom::Vec2 pick);

}  // namespace quodra::engine
