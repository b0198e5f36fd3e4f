/*
 * Checks the offset code from its parts up to whole curves: first breakpoints and nearest
 * parameters, then tangents, corner joins and trims, then the fitting tolerance, and last complete
 * offsets of ellipses and splines. Expected values come from shapes whose offsets are known
 * exactly, such as circles and a right-angled L. Where no closed form is at hand, points of the
 * result are measured back against the source curve. Refused inputs are tested beside the accepted
 * ones.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/ellipse.h"
#include "geom/offset/curve_offset.h"
#include "geom/offset/offset_fit.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "geom/spline_nearest.h"
#include "geom/spline_sampling.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kNaN;
using testing::near_point;

// The largest distance of the result's points from a circle about the centre.
double circle_error(const Spline& s, Vec2 c, double r) {
  double worst = 0;
  for (Vec2 p : spline_to_points(s, 1e-4)) worst = std::max(worst, std::fabs(length(p - c) - r));
  return worst;
}

TEST(SplineNearest, BreakpointsAndParameters) {
  Spline b = spline_from_control_points({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3);
  EXPECT_EQ(spline_breakpoints(b), (std::vector<double>{0, 1}));
  Spline k = b;
  // The two middle knots differ by about 2e-16 and must count as one breakpoint.
  k.knots = {0, 0, 0, 0, 0.5, 0.5000000000000002, 1, 1, 1, 1};
  k.control = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {4, 0}};
  EXPECT_EQ(spline_breakpoints(k), (std::vector<double>{0, 0.5, 1}));
  for (double t : {0.0, 0.3, 0.61, 1.0}) EXPECT_NEAR(*spline_nearest_param(b, spline_eval(b, t)), t, 1e-9) << t;
  EXPECT_FALSE(spline_nearest_param(b, {kNaN, 0}));
  Spline inf = b;
  inf.control[1].x = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(spline_nearest_param(inf, {0, 0}));
  Spline flat = b;
  // With all knots equal the domain has no width: one breakpoint remains and there is nothing to
  // search.
  flat.knots.assign(8, 2.0);
  EXPECT_EQ(spline_breakpoints(flat).size(), 1u);
  EXPECT_FALSE(spline_nearest_param(flat, {0, 0}));
  std::vector<Vec2> many;
  // Almost 48 periods of a sine, so the search has to pick the right one among many similar
  // stretches.
  for (int i = 0; i < 30003; ++i) many.push_back({i * 0.01, std::sin(i * 0.01)});
  const Spline wave = spline_from_control_points(many, 3);
  const auto t = spline_nearest_param(wave, spline_eval(wave, 0.123456));
  ASSERT_TRUE(t);
  EXPECT_NEAR(*t, 0.123456, 1e-7);
}

TEST(OffsetSource, TangentsWrapAndCorners) {
  const OffsetSource unit = EllipseGeom{{0, 0}, {1, 0}, 1, 0, 0};
  EXPECT_TRUE(near_point(*source_tangent_at(unit, 0, 0), {0, 1}));
  // The ellipse is a unit circle run counterclockwise. At parameter 0 the tangent points up and
  // its left normal towards the centre, so 0.25 moves (1, 0) to (0.75, 0).
  EXPECT_TRUE(near_point(*source_offset_point(unit, 0, 0.25, 0), {0.75, 0}));
  const Spline s = spline_from_control_points({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}}, 3);
  Spline stretched = s;
  // Stretches the domain to 0 to 4, so that wrapping by a fixed width of 1 would fail.
  for (double& k : stretched.knots) k *= 4;
  const OffsetSource periodic = SplineSource{true, 0, 4, &stretched};
  EXPECT_TRUE(near_point(source_point_at(periodic, 5), source_point_at(periodic, 1)));
  EXPECT_TRUE(near_point(source_point_at(periodic, -1), source_point_at(periodic, 3)));
  // The end of the domain must stay the end, (6, 0), and not wrap round to the start at (0, 0).
  EXPECT_TRUE(near_point(source_point_at(periodic, 4), {6, 0}));
  // A repeated first control point makes the derivative vanish at 0, so the tangent has to come
  // from the short chord. In the all-equal spline below, the chord has no length either.
  const Spline doubled = spline_from_control_points({{0, 0}, {0, 0}, {1, 1}, {2, 0}}, 3);
  EXPECT_TRUE(source_tangent_at(OffsetSource{SplineSource{false, 0, 1, &doubled}}, 0, 0));
  const Spline dot = spline_from_control_points({{1, 1}, {1, 1}, {1, 1}}, 2);
  EXPECT_FALSE(source_tangent_at(OffsetSource{SplineSource{false, 0, 1, &dot}}, 0.5, 0));

  const auto left_turn = corner_join({0, 0}, {1, 0}, {0, 1}, -1);
  ASSERT_TRUE(std::holds_alternative<CornerArc>(left_turn));
  const auto& arc = std::get<CornerArc>(left_turn).angles;
  // A quarter turn takes four steps of π/8, hence five angles, beginning straight down on the
  // right of the direction of travel.
  EXPECT_EQ(arc.size(), 5u);
  EXPECT_NEAR(arc.front(), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(arc.back() - arc.front(), kPi / 2, 1e-12);
  EXPECT_TRUE(std::holds_alternative<CornerOverlap>(corner_join({0, 0}, {1, 0}, {0, 1}, 1)));
  const auto reversal = corner_join({0, 0}, {1, 0}, {-1, 0}, 1);
  ASSERT_TRUE(std::holds_alternative<CornerArc>(reversal));
  const auto& half = std::get<CornerArc>(reversal).angles;
  // Half a turn in eight steps, run clockwise from π/2 because d is positive.
  EXPECT_EQ(half.size(), 9u);
  EXPECT_NEAR(half.front(), kPi / 2, 1e-12);
  EXPECT_NEAR(half.back() - half.front(), -kPi, 1e-12);
  // A turn of 1e-7 lies below the limit of 1e-6.
  EXPECT_TRUE(std::holds_alternative<NoCorner>(corner_join({0, 0}, {1, 0}, {1, 1e-7}, 1)));

  // The inside corner of an L: the trimmed branches meet |d| from the corner on each leg.
  const Spline ell{1, {0, 0, 1, 2, 2}, {{0, 0}, {4, 0}, {4, 3}}, {}, {}, false, {}};
  const OffsetSource l_src = SplineSource{false, 0, 2, &ell};
  const auto trim = corner_trim_params(l_src, 1, 0, 2, 1);
  ASSERT_TRUE(trim);
  // The branches y = 1 and x = 3 meet at (3, 1), which is 3/4 along the first leg and 1/3 along
  // the second.
  EXPECT_NEAR(trim->first, 0.75, 1e-9);
  EXPECT_NEAR(trim->second, 1 + 1.0 / 3, 1e-9);
  // At a distance of 5 the lines would cross at (−1, 5), beyond both legs.
  EXPECT_FALSE(corner_trim_params(l_src, 1, 0, 2, 5));
}

TEST(OffsetFit, TolerancesAndFirstPass) {
  // A request of 1e-9 is raised for a box 1000 wide, while 1e-3 is coarse enough to be kept.
  EXPECT_NEAR(offset_fit_tolerance(1e-9, 5, {{0, 0}, {1000, 10}}), 1.005e-7, 1e-20);
  EXPECT_EQ(offset_fit_tolerance(1e-3, 5, {{0, 0}, {1000, 10}}), 1e-3);
  // A first sample that cannot be computed gives nothing.
  const Spline dot = spline_from_control_points({{1, 1}, {1, 1}, {1, 1}}, 2);
  // The source is a single repeated point, so it has no tangent and no offset point.
  OffsetPlan plan{{OffsetPartPiece{{0, 0.5, 1}}}, SplineSource{false, 0, 1, &dot}, 1, 1e-6, 100, false};
  EXPECT_FALSE(fit_offset_plan(plan));
}

TEST(CurveOffset, EllipsesAndCircles) {
  // With an axis ratio of 1 the ellipse is a circle of radius 5, so the exact results are circles
  // of radius 4 and 6.
  const auto inner = ellipse_offset({{2, 1}, {5, 0}, 1, 0, 0}, 1, 1e-6);
  ASSERT_TRUE(inner);
  EXPECT_TRUE(inner->closed);
  EXPECT_LT(circle_error(*inner, {2, 1}, 4), 1e-5);
  const auto outer = ellipse_offset({{2, 1}, {5, 0}, 1, 0, 0}, -1, 1e-6);
  ASSERT_TRUE(outer);
  EXPECT_LT(circle_error(*outer, {2, 1}, 6), 1e-5);

  const EllipseGeom e{{0, 0}, {10, 0}, 0.4, 0, 0};
  // The minor semi-axis is 4, so 4 inwards is already refused while 3 is allowed. Outwards there
  // is no such limit, and the half ellipse below is exempt from it even at 100.
  EXPECT_FALSE(ellipse_offset(e, 4, 1e-3));
  EXPECT_TRUE(ellipse_offset(e, 3, 1e-3));
  EXPECT_TRUE(ellipse_offset(e, -100, 1e-3));
  EXPECT_TRUE(ellipse_offset({{0, 0}, {10, 0}, 0.4, 0, kPi}, 100, 1e-3));
  EXPECT_FALSE(ellipse_offset(e, 0, 1e-3));
  EXPECT_FALSE(ellipse_offset(e, 1, 0));
  EXPECT_FALSE(ellipse_offset(e, 1, -1));

  // A quarter arc stays open and keeps every point at |d| from the true offset.
  const auto quarter = ellipse_offset({{0, 0}, {3, 0}, 1, 0, kPi / 2}, -0.5, 1e-7);
  ASSERT_TRUE(quarter);
  EXPECT_FALSE(quarter->closed);
  EXPECT_LT(circle_error(*quarter, {0, 0}, 3.5), 1e-6);
  EXPECT_TRUE(near_point(spline_eval(*quarter, spline_domain(*quarter).first), {3.5, 0}, 1e-9));
}

TEST(CurveOffset, SplinesWithCorners) {
  // A degree-1 L: the outside offset goes round the corner on a quarter arc, the inside
  // one is trimmed where its legs meet.
  const Spline ell{1, {0, 0, 1, 2, 2}, {{0, 0}, {4, 0}, {4, 3}}, {}, {}, false, {}};
  const auto outside = spline_offset(ell, -1, 1e-6);
  ASSERT_TRUE(outside);
  // The first leg runs right and the second up, so an offset to the right starts below (0, 0) and
  // ends beside (4, 3).
  EXPECT_TRUE(near_point(spline_eval(*outside, spline_domain(*outside).first), {0, -1}, 1e-9));
  EXPECT_TRUE(near_point(spline_eval(*outside, spline_domain(*outside).second), {5, 3}, 1e-9));
  double worst = 0;
  for (Vec2 p : spline_to_points(*outside, 1e-4)) {
    // The distance is measured to the nearest part of the L: down from the first leg, right from
    // the second, and from the corner (4, 0) in the quadrant between them.
    const double dist = p.x <= 4 && p.y <= 0 ? -p.y : (p.y >= 0 ? p.x - 4 : length(p - Vec2{4, 0}));
    worst = std::max(worst, std::fabs(dist - 1));
  }
  EXPECT_LT(worst, 1e-5);
  const auto inside = spline_offset(ell, 1, 1e-6);
  ASSERT_TRUE(inside);
  const std::vector<Vec2> pts = spline_to_points(*inside, 1e-4);
  // Each point must lie on one of the trimmed legs, y = 1 or x = 3.
  for (Vec2 p : pts) EXPECT_TRUE(std::fabs(p.y - 1) < 1e-5 || std::fabs(p.x - 3) < 1e-5) << p.x << "," << p.y;

  // A smooth spline: the offset points lie |d| from the source.
  const Spline wave = spline_from_control_points({{0, 0}, {2, 3}, {4, -1}, {6, 2}, {8, 0}}, 3);
  const auto off = spline_offset(wave, 0.2, 1e-6);
  ASSERT_TRUE(off);
  for (Vec2 p : spline_to_points(*off, 1e-3)) {
    // Each offset point is projected back onto the source, so the check does not depend on how the
    // two curves are parametrized.
    const double t = *spline_nearest_param(wave, p);
    EXPECT_NEAR(length(spline_eval(wave, t) - p), 0.2, 1e-5);
  }

  Spline bad = wave;
  // The copy is still a valid spline here, so only the zero distance, and then the zero tolerance,
  // can cause the refusal.
  EXPECT_FALSE(spline_offset(bad, 0, 1e-3));
  EXPECT_FALSE(spline_offset(bad, 1, 0));
  bad.weights = {1, 0, 1, 1, 1};
  EXPECT_FALSE(spline_offset(bad, 1, 1e-3));
}

}  // namespace
}  // namespace quodra::geom
