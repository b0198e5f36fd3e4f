// What the trim and the extend of curves share: crossings of a sampled curve with the
// edges, a polyline as a chain of pieces measured by distance, the crossings of a line
// with the edges, and the error of a message.
#pragma once

#include <cstdint>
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
std::vector<double> ray_boundary_distances(geom::Vec2 b, geom::Vec2 d, const EdgeSegments& edges);

// The crossings of one subject with the edges, each as a number along the subject, in
// edge order and unsorted.

/// Parameters along a→b strictly inside (1e-9, 1 - 1e-9): a crossing at the line's own
/// end is no cut, and a line of no length has none.
std::vector<double> line_cut_parameters(geom::Vec2 a, geom::Vec2 b, const EdgeSegments& edges);
/// Angles from the arc's start, strictly more than 1e-9 inside its sweep.
std::vector<double> arc_cut_angles(const geom::Segment& arc, geom::Vec2 centre, double start, double sweep,
                                   const EdgeSegments& edges);
/// Angles about the centre of every crossing, unfiltered.
std::vector<double> circle_crossing_angles(const geom::Segment& circle, geom::Vec2 centre, const EdgeSegments& edges);
/// Edge `index` of a 3D polyline, flattened.
struct Polyline3dEdge {
  std::uint64_t index = 0;
  geom::Vec2 start, end;
};
/// Edges 0..count-1 from vertex i to vertex (i + 1) mod n: count = n for a closed
/// polyline gives the closing edge back to vertex 0; n = 0 gives none.
std::vector<Polyline3dEdge> polyline3d_edges(const std::vector<doc::Vec3>& vertices, std::size_t count, std::size_t n);
/// Appends index + t for each crossing of the edge, t along it clamped to [0, 1], so the
/// whole polyline shares one parameter.
void segment_cut_parameters(const Polyline3dEdge& edge, const EdgeSegments& edges, std::vector<double>& out);
/// Distances in (1e-9, m - 1e-9) along the unit direction dir where the edges cross the
/// dimension line from h, then the line from p13, then the line ending at p14, each of
/// length m.
std::vector<double> dimension_cut_distances(geom::Vec2 p13, geom::Vec2 p14, geom::Vec2 h, geom::Vec2 dir, double m,
                                            const EdgeSegments& edges);
/// Angles about the centre where the edges meet the whole circle off the arc from start
/// to end (a sweep of at most 1e-14 is a full turn, so nothing lies off it).
std::vector<double> arc_extension_angles(const geom::Segment& circle, geom::Vec2 centre, double start, double end,
                                         const EdgeSegments& edges);

// The family's own helpers, apart so that their plain names meet no other family's.
namespace trim_detail {


}  // namespace trim_detail

}  // namespace quodra::engine
