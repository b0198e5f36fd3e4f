// Gradient hatches as 64 flat-coloured bands of refined fill triangles.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

inline constexpr std::size_t kGradientBands = 64;
/// Triangles a gradient is refined into at most.
inline constexpr std::size_t kMaxGradientTriangles = 200000;

using GradientBands = std::array<std::vector<geom::Vec2>, kGradientBands>;

/// The fill triangles split until small against the hatch and sorted into bands by the
/// gradient's value at each centroid; none for a degenerate extent.
std::optional<GradientBands> gradient_bands(const doc::Gradient& gradient, const std::vector<geom::Vec2>& triangles);

}  // namespace quodra::render
