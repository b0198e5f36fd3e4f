// The lines of the isometric drafting grid over a drawing rectangle: three families of
// parallel lines at 30, 90 and 150 degrees to the snap axes, every n-th line major.
#pragma once

#include <cstdint>
#include <vector>

namespace quodra::engine {

/// A grid segment in drawing units.
struct IsoGridSegment {
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  bool major = false;
  friend bool operator==(const IsoGridSegment&, const IsoGridSegment&) = default;
};

/// The visible area in drawing units.
struct IsoGridRect {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

/// A family needs no more lines than this across the rectangle, or no grid is drawn.
inline constexpr double kIsoGridMaxLines = 2000;

/// The segments of the 30°, 90° and 150° families (turned by `rotation`, radians) in
/// that order, each in ascending line index; line 0 of every family passes through the
/// origin, neighbours lie spacing × sin 60° apart, and line k is major when k is a
/// multiple of `major_interval` (0 counts as 1). Empty when the spacing is not above
/// 1e-12 or not finite, the rectangle or the origin is not finite, or one family would
/// need more than 2000 lines. A rotation that is not finite counts as 0.
std::vector<IsoGridSegment> isometric_grid_lines(double spacing, const IsoGridRect& rect, double origin_x,
                                                 double origin_y, double rotation, std::uint32_t major_interval);

}  // namespace quodra::engine
