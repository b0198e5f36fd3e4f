// Where a text's laid-out box meets an area: a rectangle, a polygon or a fence segment.
// A text is selected by the box around its glyphs, not by their strokes.
#pragma once

#include <array>
#include <span>

#include "geom/types.h"

namespace quodra::engine {

/// The four corners of a text's box in order around it; its edges join corner 1 to 2,
/// 2 to 3, 3 to 4 and 4 to 1.
using TextBox = std::array<geom::Vec2, 4>;
/// A straight segment from its first to its second point.
using BoxSegment = std::array<geom::Vec2, 2>;

/// Whether an edge of the box crosses one of the segments; parallel pairs never cross.
bool text_box_edges_cross(const TextBox& box, std::span<const BoxSegment> segments);
/// Whether the box touches or overlaps the axis-aligned rectangle (bounds included).
bool text_box_touches_rect(const TextBox& box, geom::Vec2 min, geom::Vec2 max);
/// Whether the box lies wholly inside the closed polygon; one of two vertices or fewer
/// holds nothing.
bool text_box_inside_polygon(const TextBox& box, std::span<const geom::Vec2> polygon);
/// Whether the box touches or overlaps the closed polygon.
bool text_box_touches_polygon(const TextBox& box, std::span<const geom::Vec2> polygon);
/// Whether the segment touches the box.
bool text_box_touches_segment(const TextBox& box, const BoxSegment& segment);

}  // namespace quodra::engine
