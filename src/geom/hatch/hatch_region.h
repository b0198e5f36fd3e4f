// The region to hatch at a picked point: the smallest closed face of the linework around
// the point, the islands inside it, and the chains each was built from.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

struct HatchIsland {
  std::vector<Vec2> points;          ///< outline, counter-clockwise
  std::vector<std::size_t> sources;  ///< chain indices, ascending, unique
  friend bool operator==(const HatchIsland&, const HatchIsland&) = default;
};

struct HatchRegion {
  std::vector<Vec2> outer;  ///< counter-clockwise, first point not repeated
  std::vector<HatchIsland> islands;
  std::vector<std::size_t> outer_sources;  ///< chain indices, ascending, unique
  friend bool operator==(const HatchRegion&, const HatchRegion&) = default;
};

/// The face around `pick` with the linework inside it that does not touch it (each
/// connected piece with a closed loop is one island, nested ones included); nothing
/// when the graph cannot be built or no face contains the point.
std::optional<HatchRegion> hatch_region_at_point(const std::vector<std::vector<Vec2>>& chains, Vec2 pick, double eps,
                                                 double gap_tolerance);

/// Only the outer polygon of hatch_region_at_point.
std::optional<std::vector<Vec2>> boundary_at_point(const std::vector<std::vector<Vec2>>& chains, Vec2 pick, double eps,
                                                   double gap_tolerance);

}  // namespace quodra::geom
