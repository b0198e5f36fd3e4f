// Cutting display geometry to an axis-aligned rectangle.
#pragma once

#include <vector>

#include "geom/types.h"
#include "render/display_list.h"

namespace quodra::render {

/// The pieces of the polyline inside the box (edges included); non-finite segments
/// are dropped.
std::vector<std::vector<Vec2>> clip_polyline(const std::vector<Vec2>& points, const Extents& box);

/// The triangles (every three points one) cut to the box and fanned again.
std::vector<Vec2> clip_triangles(const std::vector<Vec2>& triangles, const Extents& box);

/// The list with every primitive cut to the box; infinite lines become strokes across
/// it. Order and colours are kept; primitives wholly outside are dropped.
DisplayList clip_display_list(const DisplayList& list, const Extents& box);

}  // namespace quodra::render
