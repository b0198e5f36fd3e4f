// Elliptical arcs.
#pragma once

#include "geom/types.h"

namespace quodra::geom {

/// The parameter whose direction from the centre matches p in the ellipse's own frame
/// (not a projection onto the curve); 0 for a degenerate major axis.
double ellipse_parameter_at(const EllipseGeom& ellipse, Vec2 p);

/// The point at parameter t.
Vec2 ellipse_point(const EllipseGeom& ellipse, double t);

}  // namespace quodra::geom
