// Shared helpers of the geometry tests: tolerant comparisons named for what they measure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::geom::testing {

/// Results of closed formulas agree to rounding.
inline constexpr double kRounding = 1e-9;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline ::testing::AssertionResult near_point(Vec2 a, Vec2 b, double eps = kRounding) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

/// A spline record from its degree, knots, control points and weights.
inline Spline make_spline(std::uint64_t p, std::vector<double> knots, std::vector<Vec2> control,
                          std::vector<double> w = {}) {
  Spline s;
  s.degree = p;
  s.knots = std::move(knots);
  s.control = std::move(control);
  s.weights = std::move(w);
  return s;
}

}  // namespace quodra::geom::testing
