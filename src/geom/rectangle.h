// Rectangle corners as bulge-polyline vertices: plain, filleted or chamfered, and
// placed at a corner with a rotation.
#pragma once

#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// The axis-aligned rectangle with opposite corners a and b: eight vertices with
/// quarter-circle bulges when the fillet radius fits, eight with cut corners when both
/// chamfer distances fit, else four plain corners. Widths are 0.
std::vector<PolyVertex> rectangle_vertices(Vec2 a, Vec2 b, double fillet, double chamfer1, double chamfer2);

/// rectangle_vertices of (0, 0) and (length, width), turned by rotation about the
/// origin and moved to the corner; negative sizes lie in other quadrants.
std::vector<PolyVertex> placed_rectangle_vertices(Vec2 corner, double length, double width, double rotation,
                                                  double fillet, double chamfer1, double chamfer2);

}  // namespace quodra::geom
