// Circles and arcs: construction from bulges and points, flattening counts, bounds,
// closest points and tangents.
#include "geom/arc.h"

#include <gtest/gtest.h>

#include <limits>

#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;

// A bulge is the tangent of a quarter of the swept angle, so 1.0 is a half circle, run
// anticlockwise below a left-to-right chord. It leaves (0, 0) at angle pi and arrives at (2, 0) at
// angle 0, so an end angle may be smaller than its start angle.
TEST(ArcFromBulge, HalfCirclesAndShallowArcs) {
  auto up = arc_from_bulge({0, 0}, {2, 0}, 1.0);
  ASSERT_TRUE(up);
  EXPECT_TRUE(near_point(up->arc.center, {1, 0}));
  EXPECT_NEAR(up->arc.radius, 1, 1e-12);
  EXPECT_NEAR(up->arc.start_angle, kPi, 1e-12);
  EXPECT_NEAR(up->arc.end_angle, 0, 1e-12);
  EXPECT_TRUE(up->ccw);

  // The stored angles run anticlockwise whichever way the arc is travelled. A clockwise arc
  // therefore has its ends swapped: start_angle 0 belongs to (2, 0), where the travel finishes,
  // and ccw is false.
  auto down = arc_from_bulge({0, 0}, {2, 0}, -1.0);
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->arc.start_angle, 0, 1e-12);
  EXPECT_NEAR(down->arc.end_angle, kPi, 1e-12);
  EXPECT_FALSE(down->ccw);

  // With half chord 1 and bulge 0.5 the arc dips 0.5 below the chord. The radius is (1 + 0.25) /
  // (2 * 0.5) = 1.25, which puts the centre 1.25 - 0.5 = 0.75 above the chord.
  auto shallow = arc_from_bulge({0, 0}, {2, 0}, 0.5);
  ASSERT_TRUE(shallow);
  EXPECT_TRUE(near_point(shallow->arc.center, {1, 0.75}));
  EXPECT_NEAR(shallow->arc.radius, 1.25, 1e-12);

  // More than a half circle: the centre crosses to the other side of the chord.
  auto big = arc_from_bulge({0, 0}, {2, 0}, 2.0);
  ASSERT_TRUE(big);
  EXPECT_LT(big->arc.center.y, 0);
}

// An empty result tells the caller to use a straight line: a bulge too small to matter, an
// infinite one, or two coincident ends that leave no chord to build on.
TEST(ArcFromBulge, StraightOrDegenerateGivesNothing) {
  EXPECT_FALSE(arc_from_bulge({0, 0}, {2, 0}, 1e-13));
  EXPECT_FALSE(arc_from_bulge({0, 0}, {2, 0}, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(arc_from_bulge({1, 1}, {1, 1}, 1.0));
}

TEST(Circles, FromTwoAndThreePoints) {
  CircleGeom c2 = circle_from_two_points({0, 0}, {4, 0});
  EXPECT_EQ(c2.center, (Vec2{2, 0}));
  EXPECT_EQ(c2.radius, 2.0);
  EXPECT_EQ(circle_from_two_points({1, 1}, {1, 1}).radius, 0.0);
  auto c3 = circle_from_three_points({0, 0}, {1, 1}, {2, 0});
  ASSERT_TRUE(c3);
  EXPECT_TRUE(near_point(c3->center, {1, 0}));
  EXPECT_NEAR(c3->radius, 1, 1e-12);
  // Collinear points lie on no finite circle, and a NaN coordinate must give an empty result too
  // rather than a circle full of NaN.
  EXPECT_FALSE(circle_from_three_points({0, 0}, {1, 1}, {2, 2}));
  EXPECT_FALSE(circle_from_three_points({0, 0}, {std::nan(""), 1}, {2, 0}));
}

TEST(Arcs, FromThreePointsKeepsCounterClockwiseStorage) {
  // These points run clockwise through the bottom of the circle. The result has no direction flag,
  // so the ends are swapped and the sweep from pi to 0 still passes through (0, -1).
  auto cw = arc_from_three_points({1, 0}, {0, -1}, {-1, 0});
  ASSERT_TRUE(cw);
  EXPECT_NEAR(cw->start_angle, kPi, 1e-12);
  EXPECT_NEAR(cw->end_angle, 0, 1e-12);
  auto ccw = arc_from_three_points({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(ccw);
  EXPECT_NEAR(ccw->start_angle, 0, 1e-12);
  EXPECT_NEAR(ccw->end_angle, kPi, 1e-12);
  // The radius comes from the first point, 3 away from the centre; the last point, 10 away, only
  // supplies the end angle.
  ArcGeom fc = arc_from_center_points({3, 0}, {0, 0}, {0, 10});
  EXPECT_EQ(fc.radius, 3.0);
  EXPECT_NEAR(fc.end_angle, kPi / 2, 1e-15);
}

TEST(ArcPoints, PieceCounts) {
  struct Case {
    ArcGeom arc;
    double tol;
    std::size_t points;
  };
  // Equal angles mean a full turn. The count stops growing at 2223 for tolerances of 0 and 1e-30,
  // even at radius 1e6, and a zero radius still yields two points.
  for (const Case& c : {Case{{{0, 0}, 1, 0, 0}, 0.01, 24}, {{{0, 0}, 1, 0, 0}, 0.0, 2223},
                        {{{0, 0}, 0, 0, 1}, 0.1, 2}, {{{0, 0}, 1e6, 0, 0}, 1e-30, 2223}}) {
    std::vector<Vec2> pts;
    arc_points(c.arc, c.tol, pts);
    EXPECT_EQ(pts.size(), c.points) << c.arc.radius << " " << c.tol;
    EXPECT_LE(pts.size(), 4097u);
  }
  std::vector<Vec2> full;
  arc_points({{5, 5}, 2, 1, 1}, 0.01, full);
  EXPECT_TRUE(near_point(full.front(), full.back()));
}

TEST(ArcBounds, QuarterAndFullCircle) {
  Extents q = arc_bounds({{0, 0}, 1, 0, kPi / 2});
  EXPECT_TRUE(near_point(q.min, {0, 0}));
  EXPECT_TRUE(near_point(q.max, {1, 1}));
  // Equal start and end angles are a full circle here as well, so the box is the centre plus and
  // minus 3 on both axes.
  Extents f = arc_bounds({{1, 2}, 3, 0.3, 0.3});
  EXPECT_TRUE(near_point(f.min, {-2, -1}));
  EXPECT_TRUE(near_point(f.max, {4, 5}));
}

TEST(ClosestPoints, InsideOutsideSweepAndCentre) {
  ArcGeom arc{{0, 0}, 1, 0, kPi / 2};
  EXPECT_TRUE(near_point(arc_closest_point(arc, {2, 2}), {std::sqrt(0.5), std::sqrt(0.5)}));
  // The directions of this point and the next fall outside the quarter sweep, so the answer is the
  // nearer arc end. From (-1, -0.1) the end (0, 1) is about 1.49 away and (1, 0) about 2.0.
  EXPECT_TRUE(near_point(arc_closest_point(arc, {-1, -0.1}), {0, 1}));
  EXPECT_TRUE(near_point(arc_closest_point(arc, {-0.1, -1}), {1, 0}));
  // From the centre the whole arc is equally far; the arc answers with its start point, and the
  // circle below with its point at angle 0.
  EXPECT_TRUE(near_point(arc_closest_point(arc, {0, 0}), {1, 0}));
  EXPECT_TRUE(near_point(circle_closest_point({{1, 1}, 2}, {1, 1}), {3, 1}));
  EXPECT_TRUE(near_point(circle_closest_point({{0, 0}, 2}, {0, -5}), {0, -2}));
  EXPECT_TRUE(near_point(arc_midpoint({{0, 0}, 1, 0, kPi}), {0, 1}));
  EXPECT_TRUE(near_point(arc_midpoint({{0, 0}, 1, 0.5, 0.5}), {std::cos(0.5 + kPi), std::sin(0.5 + kPi)}));
}

TEST(Tangents, FromAPointAndBetweenCircles) {
  EXPECT_TRUE(circle_tangent_points({{0, 0}, 1}, {1, 0}).empty());
  // The touching points lie at x = r * r / d = 1 / 2 and y = plus or minus sqrt(1 - 0.25), the
  // upper one first. A point on the circle itself gives none.
  auto t = circle_tangent_points({{0, 0}, 1}, {2, 0});
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(near_point(t[0], {0.5, std::sqrt(0.75)}));
  EXPECT_TRUE(near_point(t[1], {0.5, -std::sqrt(0.75)}));

  auto four = circle_common_tangents({{0, 0}, 1}, {{3, 0}, 1});
  ASSERT_EQ(four.size(), 4u);
  EXPECT_TRUE(near_point(four[0].first, {0, 1}));
  EXPECT_TRUE(near_point(four[0].second, {3, 1}));
  // At a centre distance equal to the sum of the radii only two tangents are reported, and
  // concentric circles have none.
  EXPECT_EQ(circle_common_tangents({{0, 0}, 1}, {{2, 0}, 1}).size(), 2u);
  EXPECT_TRUE(circle_common_tangents({{0, 0}, 1}, {{0, 0}, 2}).empty());
}

}  // namespace
}  // namespace quodra::geom
