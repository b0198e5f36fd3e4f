// Sampling a spline: point chains for drawing and picking, its bounding box, and the
// parameter nearest a point. Each call evaluates the curve a few thousand times at most.
#pragma once

#include <cstddef>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// The curve from start to end, evenly spaced in parameter: count + 1 points with
/// count = degree · clamp(2·√(polygon length / tolerance), 8, 2000), at most 4000. An
/// invalid record gives its control points.
std::vector<Vec2> spline_to_points(const Spline& s, double tolerance);

/// The box of the curve. With positive weights the control box bounds the curve and is
/// the answer for degree 1, a one-point box or more than 2000 spans; otherwise the box of
/// samples shared out over the spans, or of 4001 even samples beyond 2000 spans.
Extents spline_extents(const Spline& s);

/// The box of the finite points at lo + i·(hi − lo)/count for i in [first, last].
Extents spline_sampled_extents(const Spline& s, double lo, double hi, std::size_t count, std::size_t first,
                               std::size_t last);

/// The parameter of the curve point nearest q, always inside the domain: the nearest of
/// 401 even samples, refined by 60 ternary rounds in the two sample steps around it. An
/// invalid record evaluates to its first control point everywhere.
double spline_closest_parameter(const Spline& s, Vec2 q);

}  // namespace quodra::geom
