// The boundary of a triangulated fill, for painters that outline fills instead of
// filling them.
#pragma once

#include <span>
#include <vector>

#include "geom/types.h"

namespace quodra::render {

/// Above this many vertices a fill is outlined by its bounding rectangle.
inline constexpr std::size_t kMaxOutlineVertices = 600000;

/// The outer and hole boundaries of the union of the triangles (every three vertices
/// one; a remainder is ignored) as chains of points; a closed loop ends on its first
/// point. Edges two triangles share cancel; horizontal edges cancel by how far they are
/// covered, so fills cut into horizontal bands leave no seams. Non-finite edges are
/// left out.
std::vector<std::vector<geom::Vec2>> fill_outline_loops(std::span<const geom::Vec2> vertices);

}  // namespace quodra::render
