/*
 * Checks the elliptical-arc functions against exact values, known series results and each other.
 * Closed forms cover axis-aligned ellipses, while tilted arcs are compared with dense sampling or
 * by round trips: a parameter becomes a point and is recovered, and a length becomes a parameter
 * and is measured again. Degenerate axes, NaN input and out-of-range lengths pin the fallback
 * results.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/ellipse.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kNaN;
using testing::near_point;

// Equal start and end parameters are read as a full turn, so 0 and 0 describe the whole ellipse.
EllipseGeom full(Vec2 major, double ratio) { return {{0, 0}, major, ratio, 0, 0}; }

TEST(Ellipse, Flattening) {
  std::vector<Vec2> ring;
  ellipse_points(full({2, 0}, 0.5), 0.01, ring);
  ASSERT_GE(ring.size(), 9u);
  EXPECT_TRUE(near_point(ring.front(), ring.back(), 1e-12));
  std::vector<Vec2> dot_only;
  ellipse_points(EllipseGeom{{3, 4}, {0, 0}, 1, 0, 1}, 0.01, dot_only);
  // A zero axis falls back to eight steps, giving nine copies of the centre.
  EXPECT_EQ(dot_only, std::vector<Vec2>(9, Vec2{3, 4}));
  std::vector<Vec2> fine;
  // Tolerance 0 is raised to the internal floor; the cap of 4096 steps allows 4097 points.
  ellipse_points(full({1, 0}, 1), 0, fine);
  EXPECT_LE(fine.size(), 4097u);
}

TEST(Ellipse, BoundsOfArcs) {
  const Extents whole = ellipse_bounds(full({2, 0}, 0.5));
  EXPECT_TRUE(near_point(whole.min, {-2, -1}));
  EXPECT_TRUE(near_point(whole.max, {2, 1}));
  const Extents quarter = ellipse_bounds({{0, 0}, {2, 0}, 0.5, 0, kPi / 2});
  EXPECT_TRUE(near_point(quarter.min, {0, 0}));
  // The arc's ends (2, 0) and (0, 1) alone already span this box.
  EXPECT_TRUE(near_point(quarter.max, {2, 1}));
  // A tilted arc: its box holds every sampled point and touches them.
  const EllipseGeom tilted{{1, 1}, {3, 2}, 0.4, 0.3, 2.5};
  const Extents b = ellipse_bounds(tilted);
  std::vector<Vec2> pts;
  ellipse_points(tilted, 1e-6, pts);
  Extents sampled;
  for (Vec2 p : pts) sampled.add(p);
  EXPECT_TRUE(near_point(b.min, sampled.min, 1e-6));
  EXPECT_TRUE(near_point(b.max, sampled.max, 1e-6));
}

TEST(Ellipse, ParametersAndClosestPoints) {
  // The point lies on the minor axis, so its parameter is π/2 whatever the ratio.
  for (double ratio : {0.2, 0.5, 1.0}) EXPECT_NEAR(ellipse_parameter_at(full({2, 0}, ratio), {0, 0.01}), kPi / 2, 1e-12);
  EXPECT_EQ(ellipse_parameter_at(full({2, 0}, 0.5), {0, 0}), 0.0);
  const EllipseGeom e{{1, -1}, {3, 1}, 0.6, 0.5, 4.0};
  // 0.5 and 4.0 are the arc's own ends, where the search has a neighbour on one side only.
  for (double t : {0.5, 1.0, 2.2, 4.0}) {
    const auto got = ellipse_closest_param(e, ellipse_point(e, t));
    ASSERT_TRUE(got);
    EXPECT_NEAR(*got, t, 1e-9) << t;
  }
  EXPECT_FALSE(ellipse_closest_param(e, {kNaN, 0}));
  const Vec2 q = ellipse_closest_point(e, {5, 5});
  // The bound is loose because the overload without a tolerance returns a point on a chord, not on
  // the curve.
  EXPECT_LT(length(q - ellipse_point(e, *ellipse_closest_param(e, {5, 5}))), 1e-2);
}

TEST(Ellipse, ArcLength) {
  EXPECT_NEAR(ellipse_arc_length(full({1, 0}, 1), 0, 2 * kPi), 2 * kPi, 1e-12);
  EXPECT_EQ(ellipse_arc_length(full({1, 0}, 1), 0, 0), 0.0);
  EXPECT_EQ(ellipse_arc_length(full({1, 0}, 1), 0, -1), 0.0);
  EXPECT_EQ(ellipse_arc_length(full({1, 0}, 1), kNaN, 1), 0.0);
  // Perimeter of a 2:1 ellipse by its series: 2π·a·(1 − e²/4 − 3e⁴/64 − …), a known value.
  EXPECT_NEAR(ellipse_arc_length(full({2, 0}, 0.5), 0, 2 * kPi), 9.688448220547675, 1e-11);
  const EllipseGeom e = full({2, 0}, 0.5);
  const double c = ellipse_arc_length(e, 0, 2 * kPi);
  // A length equal to the perimeter is already refused, in either direction.
  EXPECT_FALSE(ellipse_parameter_at_length(e, 0, c));
  EXPECT_FALSE(ellipse_parameter_at_length(e, 0, -c));
  const auto fwd = ellipse_parameter_at_length(e, 0.3, 2.0);
  ASSERT_TRUE(fwd);
  // The returned parameter is not normalised, so subtracting the start gives the sweep directly.
  EXPECT_NEAR(ellipse_arc_length(e, 0.3, *fwd - 0.3), 2.0, 1e-10);
  const auto back = ellipse_parameter_at_length(e, 0.3, -2.0);
  ASSERT_TRUE(back);
  EXPECT_LT(*back, 0.3);
  EXPECT_NEAR(ellipse_arc_length(e, *back, 0.3 - *back), 2.0, 1e-10);
}

}  // namespace
}  // namespace quodra::geom
