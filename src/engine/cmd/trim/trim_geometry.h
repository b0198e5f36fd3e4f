// The geometry of one trim and one extend: which part of an object goes at a pick, and
// how far an end grows, given the flat cutting or boundary edges. Nothing here touches
// a drawing.
#pragma once

#include <expected>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/edges/cut_edges.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

/// The parts of an object that stay, in order; empty when the whole object goes.
using TrimPieces = std::vector<doc::EntityKind>;

/// "Object does not intersect a cutting edge."
CommandError no_cut_error();
/// "Object does not intersect an edge."
CommandError no_edge_error();

/// Cuts the object at the edges and drops the stretch that holds the pick.
std::expected<TrimPieces, CommandError> trim_geometry_at_pick(const doc::EntityKind& geometry,
                                                              const EdgeSegments& edges, geom::Vec2 pick);

/// Grows the end nearer the pick to the nearest edge ahead of it.
std::expected<doc::EntityKind, CommandError> extend_geometry_at_pick(const doc::EntityKind& geometry,
                                                                     const EdgeSegments& edges, geom::Vec2 pick);

/// The piece at the elevation of the object it was cut from (a line piece on the
/// source's slope).
doc::EntityKind keep_piece_elevation(doc::EntityKind piece, const doc::EntityKind& source);

/// The vertices of the part of a chain of polyline pieces between two distances along
/// it; each vertex carries the bulge and widths of the piece that starts there.
struct WidthSegment {
  geom::Segment segment;
  double start_width = 0.0;
  double end_width = 0.0;
};
std::vector<geom::PolyVertex> sub_polyline_vertices(const std::vector<WidthSegment>& chain, double d0, double d1);

}  // namespace quodra::engine
