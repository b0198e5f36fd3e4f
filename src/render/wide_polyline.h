// Wide lightweight polylines as filled bands, one segment at a time.
#pragma once

#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

/// Triangles (six points per quad) of the band: each segment flattened and widened on
/// its own, its width running linearly from its vertex's start to end width (or the
/// constant width); joints are left as they fall.
std::vector<geom::Vec2> wide_polyline_triangles(const doc::LwPolyline& polyline, double tolerance);

}  // namespace quodra::render
