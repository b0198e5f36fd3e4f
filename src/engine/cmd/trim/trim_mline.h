// Trimming a multiline at a pick, element line by element line.
#pragma once

#include <span>
#include <vector>

#include "engine/cmd/trim/trim_geometry.h"

namespace quodra::engine {

/// A multiline's section at one vertex: the point, the vector the elements are set off
/// along there, and the element offsets.
struct MlineCrossSection {
  geom::Vec2 point;
  geom::Vec2 vector;
  std::span<const double> offsets;
};
/// For elements from..to-1, how far along dir each element's line starts at section B
/// (the first point and vector of a piece) beyond where it stood at section A; 0 for an
/// element section B does not hold, or when the piece has fewer than two vertices.
std::vector<double> mline_element_shifts(std::size_t from, std::size_t to, geom::Vec2 dir, const MlineCrossSection& a,
                                         std::span<const geom::Vec2> b_points, std::span<const geom::Vec2> b_vectors,
                                         std::span<const double> b_offsets);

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
