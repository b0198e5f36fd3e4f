// Offsetting a bulge polyline to one side: zero, one or several new polylines at a
// fixed distance, with corners closed by the chosen gap type.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// How outer corners are closed: by extending the neighbours until they meet, by arcs
/// of radius |distance|, or by a line tangent to that arc at its middle.
enum class OffsetGapType : std::uint8_t { Extend = 0, Rounded = 1, Chamfer = 2 };

struct OffsetResult {
  std::vector<BulgePolyline> polylines;
  /// Pair-scan steps plus index work (saturating); a diagnostic only.
  std::uint64_t work = 0;
};

enum class PickSide : std::uint8_t { Right = 0, Left = 1, Undecided = 2 };

/// The offset at `distance` (positive: left of the direction of travel). Bad or
/// degenerate input and exhausted work limits give no polylines; a distance within the
/// tolerance gives an unchanged copy.
OffsetResult offset_polyline(const BulgePolyline& polyline, double distance, OffsetGapType gap);

/// Which side of the polyline the point lies on; Undecided when it has no pieces.
PickSide offset_pick_side(const BulgePolyline& polyline, Vec2 point);

}  // namespace quodra::geom
