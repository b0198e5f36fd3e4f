// Per-point steps shared by the multiline geometry, the helix flattening and the
// multileader drawing: vertex miters, element line points, values interpolated along a
// spline's parameter per control point, and leader paths smoothed into splines.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "geom/types.h"

namespace quodra::doc {

using geom::Vec2;
using geom::Vec3;

/// One miter per vertex for n vertices and the segment directions d (unit or exactly
/// (0, 0) for a zero-length segment; a closed path's closing segment last). The cap
/// angles (radians) shape the first and last miter of an open path, and of the copies of
/// a point repeated at its start or end. A miter m is scaled
/// so that a point at offset w along it keeps the perpendicular distance w from the
/// segments it joins; at sharp turns it stretches at most 20 times.
std::vector<Vec2> mline_vertex_miters(std::size_t n, std::span<const Vec2> d, bool closed, double start_angle,
                                      double end_angle);

/// positions[i mod n] + offsets[element] · miters[i mod n] for every i in [first, last);
/// a missing offset counts as 0, a missing position or miter as (0, 0). Empty when n is 0.
std::vector<Vec2> mline_element_points(std::span<const Vec2> positions, std::span<const Vec2> miters, std::size_t n,
                                       std::span<const double> offsets, std::size_t element, std::size_t first,
                                       std::size_t last);

/// For each control point q in [first, last): base + range · t, where t is the mean of
/// knots q + 1 … q + degree (a knot beyond the list reads as end_value), less t0, over
/// span, kept within [0, 1]. Degree 0 counts as 1.
std::vector<double> spline_control_values(std::span<const double> knots, std::size_t degree, double t0, double span,
                                          double end_value, double base, double range, std::size_t first,
                                          std::size_t last);

/// Each leader line's points in plan followed by the landing; with `spline` set, a path
/// of three or more points becomes the points of a chord-spaced spline through it.
std::vector<std::vector<Vec2>> multileader_leader_paths(const std::vector<std::vector<Vec3>>& leaders, Vec2 landing,
                                                        bool spline);

}  // namespace quodra::doc
