// Cutting display geometry to an axis-aligned rectangle.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geom/types.h"
#include "render/display_list.h"

namespace quodra::render {

/// The pieces of the polyline inside the box (edges included); non-finite segments
/// are dropped.
std::vector<std::vector<Vec2>> clip_polyline_to_rect(const std::vector<Vec2>& points, const Extents& box);

/// The triangles (every three points one) cut to the box and fanned again.
std::vector<Vec2> clip_triangles_to_rect(const std::vector<Vec2>& triangles, const Extents& box);

/// The part of a construction line (kind Xline) or ray (kind Ray) inside the box, as
/// its start and end; none when it misses the box, the box is empty, or the base or
/// direction is unusable.
std::optional<std::pair<Vec2, Vec2>> clip_infinite_line(Vec2 base, Vec2 dir, PrimitiveKind kind, const Extents& box);

}  // namespace quodra::render
