// The marker a POINT entity shows: the shape PDMODE selects at a given size, as
// polylines to stroke and a flag for a single dot.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/types.h"

namespace quodra::render {

struct PointMarker {
  std::vector<std::vector<geom::Vec2>> polylines;  // the shape's lines, then the circle, then the square
  bool dot = false;                                // a single point primitive at the position
};

/// mode & 31: 0 and 5..31 a dot, 1 nothing, 2 a plus, 3 a cross, 4 a tick upward;
/// mode & 32 adds a circle and mode & 64 a square, all of the given size (the full
/// width) about (x, y), turned by the angle. A size that is not a positive finite
/// number draws no lines, only the dot (except for mode 1).
PointMarker point_marker_geometry(std::int64_t mode, double size, double x, double y, double angle, double tolerance);

}  // namespace quodra::render
