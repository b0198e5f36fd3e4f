// Trimming a hatch at a pick: the region of its area that the cutting edges and its
// loops close around the pick stops being hatched.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/cmd/trim/trim_geometry.h"

namespace quodra::engine {

/// The hatch with new loops, or a failure: no_cut_error when the cutting edges bound no
/// region of it, "Pick a point inside the hatched area." when the pick cannot be moved
/// into a region, and refusals of hatches too large or without usable loops.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_hatch_at_pick(const doc::Hatch& hatch,
                                                                             const EdgeSegments& edges, geom::Vec2 pick);

/// Points welded within eps of one another, found through a hash grid of cells eps wide.
struct PointWeldGrid {
  struct CellHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const {
      return std::hash<std::int64_t>{}(c.first) * 0x9E3779B97F4A7C15ull ^ std::hash<std::int64_t>{}(c.second);
    }
  };
  double eps = 0.0;
  geom::Vec2 origin;
  std::vector<geom::Vec2> points;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>, CellHash> cells;
};

/// The index of the first stored point within eps of p (cells scanned column by column,
/// then row by row, each in the order points were added), or of p newly appended.
std::size_t weld_point(PointWeldGrid& grid, geom::Vec2 p);

}  // namespace quodra::engine
