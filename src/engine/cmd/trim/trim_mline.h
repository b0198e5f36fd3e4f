// Trimming a multiline at a pick, element line by element line.
#pragma once

#include "engine/cmd/trim/trim_geometry.h"

namespace quodra::engine {

/// (f + i) mod n for i from s to e inclusive; empty when e < s. n is at least 1.
std::vector<std::size_t> wrapped_index_run(std::size_t f, std::size_t n, std::size_t s, std::size_t e);

/// The multilines that stay; "The cutting edges must cross every line of the
/// multiline." when only some element lines are crossed on the side that goes.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_mline_at_pick(const doc::MLine& mline,
                                                                             const EdgeSegments& edges, geom::Vec2 pick);

/// The multiline with its end nearer the pick grown to the boundary: each element line
/// to its own hit, the vertex line as far as the cap angle asks.
std::expected<doc::EntityKind, CommandError> extend_mline_at_pick(const doc::MLine& mline, const EdgeSegments& edges,
                                                                  geom::Vec2 pick);

}  // namespace quodra::engine
