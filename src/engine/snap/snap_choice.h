// The running snap's choice among its candidates: the nearest to the cursor, with
// endpoints and intersections preferred by a share of the aperture, so that the same
// cursor always snaps to the same point.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/snap/snap_geometry.h"
#include "geom/types.h"

namespace quodra::engine {

struct SnapChoice {
  std::uint32_t mode = 0;
  geom::Vec2 point;
  double score = 0;
  const doc::Entity* source = nullptr;
};

/// Among the candidates whose point is finite, inside `box` when one is given (edges
/// included) and within `range_limit` of `range_point`, the one of least score: the
/// distance to the cursor, less 0.15 × aperture for endpoints and intersections.
/// Scores compare by the total order of reals; only a strictly smaller one replaces
/// the choice so far, which starts as `fallback`.
std::optional<SnapChoice> nearest_snap_candidate(std::span<const SnapCandidate> candidates, geom::Vec2 range_point,
                                                 double range_limit, geom::Vec2 cursor,
                                                 const std::optional<geom::Extents>& box, double aperture,
                                                 std::optional<SnapChoice> fallback);

/// The same choice over candidates that carry their distance: those with a finite
/// point inside `box` and a distance of at most `range_limit`, scored by that distance
/// plus `offset`.
std::optional<SnapChoice> nearest_snap_candidate(std::span<const EdgeSnapCandidate> candidates, double range_limit,
                                                 const std::optional<geom::Extents>& box, double offset,
                                                 std::optional<SnapChoice> fallback);

}  // namespace quodra::engine
