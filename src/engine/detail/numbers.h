// Small numeric helpers that sources of the engine core share: constants, guards against
// values that are not finite, and the plane measures several rooms repeat. Private to
// the engine core and its tests.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "geom/types.h"

namespace quodra::engine {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kDegPerRad = 180 / std::numbers::pi;
inline constexpr double kRadPerDeg = std::numbers::pi / 180;

/// v, or the largest finite real when v is not finite.
inline double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }

/// v, or none when it is not finite.
inline std::optional<double> finite_or_none(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

inline bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

/// Halfway between a and b; halves first when their signs differ, so that the sum
/// cannot overflow.
inline double midpoint(double a, double b) { return (a < 0) != (b < 0) ? a / 2 + b / 2 : a + (b - a) / 2; }

/// hi − lo, or the largest finite real where that overflows between finite ends.
inline double saturating_span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
}

/// The boxes share at least a point; never when one is empty.
inline bool extents_meet(const geom::Extents& a, const geom::Extents& b) {
  return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

/// The box grown by `by` on every side; an empty box stays empty.
inline geom::Extents grown(geom::Extents b, double by) {
  if (b.is_empty()) return b;
  b.min = {b.min.x - by, b.min.y - by};
  b.max = {b.max.x + by, b.max.y + by};
  return b;
}

/// The point at angle a on the circle of centre c and radius r.
inline geom::Vec2 on_circle(geom::Vec2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

}  // namespace quodra::engine
