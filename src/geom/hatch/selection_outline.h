// The outline of a set of boundary objects, for rebuilding an associative hatch from its
// boundary objects alone, and a point well inside a polygon to search a face from.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

struct SelectionOutline {
  std::vector<Vec2> points;          ///< counter-clockwise, at least 3
  std::vector<std::size_t> sources;  ///< the chains its edges come from, ascending, unique
};

/// The outside of the chains' linework when it forms one connected piece (free branches
/// ignored), or nothing.
std::optional<SelectionOutline> selection_outline(const std::vector<std::vector<Vec2>>& chains, double eps,
                                                  double gap_tolerance);

/// The middle of the widest horizontal chord at a few heights of the polygon, or nothing.
std::optional<Vec2> polygon_interior_point(const std::vector<Vec2>& points);

}  // namespace quodra::geom
