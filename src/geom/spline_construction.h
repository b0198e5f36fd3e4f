// Splines by control vertices: a clamped uniform knot vector over the given points.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// The spline with those control points, the degree limited to 1..(count − 1) (1 for
/// fewer than 2 points or a degree of 0), clamped uniform knots, no weights or fit data.
Spline spline_from_control_points(std::vector<Vec2> control, std::uint64_t degree);

}  // namespace quodra::geom
