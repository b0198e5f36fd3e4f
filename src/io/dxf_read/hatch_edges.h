// Hatch boundary edges: the edge loops of a HATCH record read into exact edges, and the
// outline each edge list is flattened to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/entity/fill_kinds.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

/// The outline of an edge list: lines with both ends, circular arcs as bulged vertices
/// from their start to their end, elliptical arcs by points 0.001 of their major axis
/// apart at most, splines by points 0.001 from the curve at most (after the first
/// `splines_flattened` splines, by their control points); an edge's first point is left
/// out where the outline already stands (within 1e-9), except on elliptical arcs, and a
/// last point back on the first goes. The same edges always give the same vertices, so
/// a writer can tell whether a loop's vertices are still its edges' outline.
std::vector<doc::PolyVertex> flatten_hatch_edges(const std::vector<doc::HatchEdge>& edges,
                                                 std::size_t splines_flattened = SIZE_MAX);

/// The curve points one spline edge takes from a file's budget when it is flattened.
inline constexpr std::uint64_t kSplineEdgePoints = 4001;

/// Takes the hatch's spline edges, in order, from the file's budget of flattened curve
/// points: while it holds a spline edge's share each keeps its flattened points; past
/// that, the loops that hold it are outlined by their control points instead.
void spend_curve_point_budget(doc::Hatch& hatch, std::uint64_t& budget);

/// Reads `count` edges of an edge loop from `pairs` starting at `i` (at its first 72
/// pair); `i` ends at the pair after the last edge (the loop's 97 source count, or the
/// next loop). Edges of an unknown type are passed over; nothing when the loop holds
/// fewer edges than `count`.
std::optional<std::vector<doc::HatchEdge>> read_hatch_edges(DxfPairs pairs, std::size_t& i, std::size_t count);

}  // namespace quodra::io
