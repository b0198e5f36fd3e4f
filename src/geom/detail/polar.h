// Points on a circle by angle and the angle of a direction, as the arc and offset
// sources both compute them.
#pragma once

#include <cmath>

#include "geom/types.h"

namespace quodra::geom::detail {

/// The point at `angle` on the circle of `radius` about `center`.
inline Vec2 point_at_angle(Vec2 center, double radius, double angle) {
  return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

/// The direction of v as an angle in [0, 2π).
inline double angle_of(Vec2 v) { return normalize_angle(std::atan2(v.y, v.x)); }

}  // namespace quodra::geom::detail
