// What the trim and the extend of curves share: crossings of a sampled curve with the
// edges, a polyline as a chain of pieces measured by distance, the crossings of a line
// with the edges, and the error of a message.
#pragma once

#include <functional>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/cmd/trim/trim_geometry.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// The curve parameters where the edges cross the chords through the sampled
/// parameters, refined by bisection on the curve where an edge changes side.
std::vector<double> sampled_curve_cuts(const std::function<geom::Vec2(double)>& at, const std::vector<double>& params,
                                       const EdgeSegments& edges);

/// The polyline's pieces with the widths of the vertices they start at.
std::vector<WidthSegment> polyline_chain(const doc::LwPolyline& polyline);
/// The distance along the chain of the point of the chain nearest to p.
double chain_distance_at(const std::vector<WidthSegment>& chain, geom::Vec2 p);

/// Signed distances from b along the unit direction d to the points where the line
/// through b meets an edge (within the edge).
std::vector<double> line_edge_distances(geom::Vec2 b, geom::Vec2 d, const EdgeSegments& edges);

// The family's own helpers, apart so that their plain names meet no other family's.
namespace trim_detail {

inline CommandError fail(const char* text) { return CommandError::message(text); }

}  // namespace trim_detail

}  // namespace quodra::engine
