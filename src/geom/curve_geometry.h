// Flattening, closest points and intersections of the kernel's curves that picking,
// selection and object snap share: ellipses, B-splines and line/arc pieces.
#pragma once

#include "geom/ellipse.h"
#include "geom/hatch/face_tracing.h"  // point_in_polygon, the kernel's even-odd test
#include "geom/intersect.h"
#include "geom/spline.h"
#include "geom/spline_eval.h"
#include "geom/spline_sampling.h"
#include "geom/types.h"

namespace quodra::geom {

/// Distance from p to the piece a-b; a piece of squared length ≤ 1e-18 measures to a.
double segment_distance(Vec2 a, Vec2 b, Vec2 p);
/// The segment crossing rule of selection: not parallel within a relative 1e-14 and
/// both parameters within [-1e-9, 1 + 1e-9].
bool segments_cross(Vec2 p, Vec2 p2, Vec2 q, Vec2 q2);

}  // namespace quodra::geom
