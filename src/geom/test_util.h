// Shared helpers of the geometry tests: tolerant comparisons named for what they measure.
#pragma once

#include <gtest/gtest.h>

#include "geom/types.h"

namespace quodra::geom::testing {

/// Results of closed formulas agree to rounding.
inline constexpr double kRounding = 1e-9;

inline ::testing::AssertionResult near_point(Vec2 a, Vec2 b, double eps = kRounding) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace quodra::geom::testing
