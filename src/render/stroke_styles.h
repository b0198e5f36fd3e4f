// Plot-style line ends, joins and fill patterns turned into triangles once a list is
// complete and its paper scale known.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/display_list.h"

namespace quodra::render {

/// Pattern cells one list may generate; past it patterned fills stay solid.
inline constexpr std::uint64_t kPatternCellBudget = 2000000;

/// Applies and empties the list's pending styles: wide strokes (over 0.25 mm) with an
/// end or join become filled outlines, patterned fills become pattern triangles. An
/// unusable scale only discards the styles.
void apply_stroke_styles(DisplayList& list, double mm_per_unit);

/// The filled outline of a polyline of half width h with the ends and joins given.
std::vector<Vec2> stroke_outline(std::span<const Vec2> points, double half_width, std::uint8_t end, std::uint8_t join);

/// The triangles of a fill pattern over the triangles; none when the pattern cannot be
/// built within the remaining budget.
std::optional<std::vector<Vec2>> pattern_fill(std::span<const Vec2> triangles, std::uint8_t fill, double unit,
                                              std::uint64_t& budget);

}  // namespace quodra::render
