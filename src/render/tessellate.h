// Filling closed rings with triangles: text glyphs, hatches, solids, wipeouts.
#pragma once

#include <vector>

#include "geom/types.h"

namespace quodra::render {

enum class FillRule : unsigned char { NonZero, EvenOdd };

/// Triangles (every three points one) covering the rings under the fill rule. Rings are
/// closed implicitly; self-crossings and holes are handled. Rings with a non-finite
/// point are left out, and so are rings of fewer than three points.
std::vector<geom::Vec2> triangulate_polygon(const std::vector<std::vector<geom::Vec2>>& rings, FillRule rule);

}  // namespace quodra::render
