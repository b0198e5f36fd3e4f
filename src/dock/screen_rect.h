// A rectangle on the screen by its two corners, in interface points, y growing downwards:
// the form of laid-out areas, drop regions, previews and handles (stored rectangles of the
// dock model are corner and size instead).
#pragma once

#include <cmath>

namespace quodra::dock {

struct ScreenRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenPoint {
  float x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

/// Whether p lies inside r or on its edge.
inline bool contains_point(const ScreenRect& r, ScreenPoint p) {
  return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y;
}

/// The smaller of two values; a NaN operand is ignored when the other is a number.
inline float nan_min(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? a : b;
}
/// The larger of two values; a NaN operand is ignored when the other is a number.
inline float nan_max(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a > b ? a : b;
}

}  // namespace quodra::dock
