// Hatch boundary edges: the edge loops of a HATCH record read into exact edges, and the
// outline each edge list is flattened to.
#pragma once

#include <cstddef>
#include <vector>

#include "doc/entity/fill_kinds.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

/// The outline of an edge list: a vertex at the start of each line, a bulged vertex at
/// the start of each circular arc, points along elliptical arcs and splines. The same
/// edges always give the same vertices, so a writer can tell whether a loop's vertices
/// are still its edges' outline.
std::vector<doc::PolyVertex> flatten_hatch_edges(const std::vector<doc::HatchEdge>& edges);

/// Reads `count` edges of an edge loop from `pairs` starting at `i` (at its first 72
/// pair); `i` ends at the pair after the last edge (the loop's 97 source count, or the
/// next loop). Reading stops early at a pair that cannot start an edge.
std::vector<doc::HatchEdge> read_hatch_edges(PairSpan pairs, std::size_t& i, std::size_t count);

}  // namespace quodra::io
