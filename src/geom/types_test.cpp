// Value types and small helpers: angle rules, overflow-safe midpoints, widths and
// projections, degenerate lines, boxes with empty and non-finite input, and transforms.
#include "geom/types.h"

#include <gtest/gtest.h>

#include <limits>

#include "geom/bulge.h"
#include "geom/curve_geometry.h"
#include "geom/intersect.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kInf;
using testing::kNaN;
using testing::near_point;
constexpr double kMax = std::numeric_limits<double>::max();

TEST(Angles, NormaliseIntoHalfOpenTurn) {
  struct Case {
    double in, out;
  };
  // -1e-20 plus a full turn rounds to 2π itself, which lies outside the half-open range, so the
  // expected angle is 0.
  for (const Case& c : {Case{-kPi / 2, 3 * kPi / 2}, {kTau, 0}, {kInf, 0}, {kNaN, 0}, {-1e-20, 0}, {7.0, 7.0 - kTau}})
    EXPECT_DOUBLE_EQ(normalize_angle(c.in), c.out) << c.in;
}

TEST(Angles, EqualEndsSweepAFullTurn) {
  EXPECT_DOUBLE_EQ(arc_sweep(1.0, 1.0), kTau);
  // The two angles do differ, since doubles near 1 are about 2.2e-16 apart, but a sweep of about
  // 1e-15 is under the 1e-14 tolerance and counts as a full turn.
  EXPECT_DOUBLE_EQ(arc_sweep(1.0, 1.0 + 1e-15), kTau);
  // The plain difference is -π; normalising it gives the counter-clockwise sweep of π that passes
  // through angle 0.
  EXPECT_NEAR(arc_sweep(3 * kPi / 2, kPi / 2), kPi, 1e-15);
}

TEST(Points, MidpointDoesNotOverflow) {
  // Adding the two first would give 3.4e308, past the largest double, and halving infinity does
  // not bring it back.
  EXPECT_EQ(point_midpoint({1.7e308, 0}, {1.7e308, 0}), (Vec2{1.7e308, 0}));
  EXPECT_EQ(point_midpoint({1, 2}, {3, 6}), (Vec2{2, 4}));
}

TEST(Lines, DegenerateLinesAndClamping) {
  // A length of 5e-10 is under the 1e-9 limit, so the line has no direction.
  EXPECT_EQ(line_direction({{0, 0}, {5e-10, 0}}), (Vec2{0, 0}));
  EXPECT_EQ(line_direction({{1, 1}, {1, 4}}), (Vec2{0, 1}));
  EXPECT_EQ(line_closest_point({{2, 2}, {2, 2}}, {5, 5}), (Vec2{2, 2}));
  // The projection falls at parameter 9/4 = 2.25, which is clamped to 1 and so gives the end
  // point.
  EXPECT_EQ(line_closest_point({{0, 0}, {4, 0}}, {9, 3}), (Vec2{4, 0}));
  EXPECT_EQ(line_closest_point({{0, 0}, {4, 0}}, {1, 3}), (Vec2{1, 0}));
  // The nearest point is the end (4, 0), leaving an offset of (3, 4) and so a distance of 5.
  EXPECT_DOUBLE_EQ(point_segment_distance({{0, 0}, {4, 0}}, {7, 4}), 5.0);
}

// The same figure small and huge: the squares of lengths from about 1e154 overflow,
// which may not change a projection.
TEST(Lines, ProjectionsHoldWhereSquaredLengthsOverflow) {
  for (double s : {1e-3, 1.0, 1e154, 1e200, 1e300}) {
    const LineGeom line{{0, 0}, {4 * s, 0}};
    const Vec2 p{s, 3 * s};
    // The tolerance grows with the figure, because rounding errors at 1e300 are far larger than
    // any fixed tolerance.
    auto near = [s](double got, double want) { return std::fabs(got - want) <= 1e-12 * s; };
    EXPECT_TRUE(near(line_closest_point(line, p).x, s)) << s;
    EXPECT_TRUE(near(point_segment_distance(line, p), 3 * s)) << s;
    EXPECT_TRUE(near(segment_distance(line.start, line.end, p), 3 * s)) << s;
    // The projection is s · 4s / (4s)² = 0.25 at every size, though (4s)² is already infinite for
    // s = 1e154.
    EXPECT_DOUBLE_EQ(segment_parameter_at_point(Segment{line}, p), 0.25) << s;
    EXPECT_DOUBLE_EQ(projection_ratio(p, line.end), 0.25) << s;
    // The centre lies s above the line and the radius is 2s, so the half chord is √(4 - 1) · s =
    // √3 · s. The line is 8s long, which puts the second hit at t = (4 + √3) / 8.
    const std::vector<CircleHit> hits = line_circle_intersections({{-4 * s, 0}, {4 * s, 0}}, {{0, s}, 2 * s});
    ASSERT_EQ(hits.size(), 2u) << s;
    EXPECT_TRUE(near(hits[0].point.x, -std::sqrt(3.0) * s) && near(hits[1].point.x, std::sqrt(3.0) * s)) << s;
    EXPECT_NEAR(hits[1].t, 0.5 + std::sqrt(3.0) / 8, 1e-15) << s;
  }
}

TEST(Mirror, ReflectsInTheLineAndIgnoresADegenerateOne) {
  // Two equal points define no mirror line, so the point comes back unchanged.
  EXPECT_EQ(mirror_point_about_line({3, 4}, {1, 1}, {1, 1}), (Vec2{3, 4}));
  EXPECT_TRUE(near_point(mirror_point_about_line({2, 0}, {0, 0}, {1, 1}), {0, 2}));
  Affine2 m = mirror_transform({0, 1}, {2, 1});
  // The mirror line is y = 1, so y = 3 goes to 2 · 1 - 3 = -1 and x stays.
  EXPECT_TRUE(near_point(m.apply({5, 3}), {5, -1}));
  EXPECT_EQ(mirror_transform({1, 1}, {1, 1}), Affine2::identity());
}

TEST(Vec3Length, IsOverflowSafe) {
  EXPECT_DOUBLE_EQ(vec3_length({2, 3, 6}), 7.0);
  // The square of 1e300 overflows, so a plain root of the summed squares would be infinite.
  EXPECT_DOUBLE_EQ(vec3_length({1e300, 0, 1e300}), std::hypot(1e300, 1e300));
}

TEST(Boxes, EmptyStateAndNonFinitePoints) {
  Extents e = Extents::empty_box();
  EXPECT_TRUE(e.is_empty());
  EXPECT_EQ(bbox_width(e), 0.0);
  EXPECT_EQ(bbox_height(e), 0.0);
  // Both points have a finite y of 1 that must be dropped along with the bad x; the lower bound of
  // 2 checked further down shows that it left no trace.
  e.add({kNaN, 1});
  e.add({kInf, 1});
  EXPECT_TRUE(e.is_empty());
  e.add({1, 2});
  Extents box = extents_add(e, {-1, 5});
  EXPECT_EQ(box.min, (Vec2{-1, 2}));
  EXPECT_EQ(box.max, (Vec2{1, 5}));
  // An empty box is neutral in a union, on either side.
  EXPECT_EQ(extents_union(box, Extents{}), box);
  EXPECT_EQ(extents_union(Extents{}, box), box);
  Extents nan_box;
  nan_box.min = {kNaN, 0};
  nan_box.max = {1, 1};
  EXPECT_TRUE(nan_box.is_empty());
}

TEST(Boxes, WidthSaturatesAtTheLargestFiniteReal) {
  Extents e;
  e.add({-1e308, 0});
  e.add({1e308, 2});
  // The true width of 2e308 is beyond the finite range and would otherwise be infinite.
  EXPECT_EQ(bbox_width(e), kMax);
  EXPECT_EQ(bbox_height(e), 2.0);
}

TEST(Boxes, LineExtentsTakeTheOtherEndForNaN) {
  // Only the NaN coordinate gives way to the other end's x; the start's y of 1 still counts,
  // whereas Extents::add would drop that whole point.
  Extents e = line_extents({{kNaN, 1}, {3, -2}});
  EXPECT_EQ(e.min, (Vec2{3, -2}));
  EXPECT_EQ(e.max, (Vec2{3, 1}));
}

TEST(Boxes, ContainmentNeedsAProperInnerBoxAndNumbers) {
  // Sets the corners directly, since growing a box by points could not produce an inverted or NaN
  // one.
  auto box = [](double x0, double y0, double x1, double y1) {
    Extents b;
    b.min = {x0, y0};
    b.max = {x1, y1};
    return b;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Extents outer = box(0, 0, 10, 10);
  struct Case {
    Extents inner;
    bool inside;
  };
  // A single point is a proper box. The inverted box and the empty one would pass the four edge
  // comparisons alone (+∞ >= 0 and -∞ <= 10), so they are false only because the inner box must be
  // proper.
  const Case cases[] = {
      {box(0, 0, 10, 10), true},   {box(2, 3, 4, 5), true},   {box(5, 5, 5, 5), true},
      {box(4, 4, 3, 5), false},    {box(-1, 2, 4, 5), false}, {box(2, 3, 4, 11), false},
      {box(nan, 3, 4, 5), false},  {Extents{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extents_contains(outer, c.inner), c.inside) << c.inner.min.x << " " << c.inner.max.y;
  EXPECT_FALSE(extents_contains(box(0, nan, 10, 10), box(2, 3, 4, 5)));
}

TEST(Transforms, ComposeAppliesTheSecondFirst) {
  Affine2 rot = rotation_about_point({0, 0}, kPi / 2);
  Affine2 move = Affine2::translation(1, 0);
  Affine2 both = affine2_compose(rot, move);
  // The move takes the origin to (1, 0) and the quarter turn takes that to (0, 1); the other order
  // would give (1, 0).
  EXPECT_TRUE(near_point(both.apply({0, 0}), {0, 1}));
  EXPECT_TRUE(near_point(rotation_about_point({1, 1}, kPi).apply({2, 1}), {0, 1}));
  EXPECT_TRUE(near_point(both.apply_vector({1, 0}), {0, 1}));
}

TEST(TotalOrder, RanksSignedZeroInfinitiesAndNaN) {
  EXPECT_TRUE(total_less(-0.0, 0.0));
  // Negative reals have raw bits that order backwards, which the key must undo.
  EXPECT_TRUE(total_less(-2.0, -1.0));
  EXPECT_TRUE(total_less(1.0, kInf));
  EXPECT_TRUE(total_less(kInf, kNaN));
  EXPECT_TRUE(total_less(-kNaN, -kInf));
  EXPECT_FALSE(total_less(1.0, 1.0));
}

}  // namespace
}  // namespace quodra::geom
