/*
 * Checks evaluation, sampling, nearest points, lengths, edits and joins of splines against values
 * worked out by hand. Small fixture functions hand out fresh records, so a test can damage its own
 * copy without affecting another. Edits are mostly judged by evaluating the curve before and after
 * at the same parameters, so a fault in the evaluator shows up in those tests as well; look at the
 * evaluation tests first when many fail. The last block sends degenerate records through the edits
 * and measuring calls and asks only for bounded, finite or absent answers.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/spline_construction.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"
#include "geom/spline_join.h"
#include "geom/spline_length.h"
#include "geom/spline_nearest.h"
#include "geom/spline_sampling.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kInf;
using testing::kNaN;
using testing::make_spline;
using testing::near_point;

// Symmetric about x = 2, with its middle at (0 + 3 + 9 + 4)/8 = 2 and (0 + 6 + 6 + 0)/8 = 1.5.
const std::vector<Vec2> kBezierPts{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
Spline bezier() { return make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, kBezierPts); }
// The middle weight cos 45° is what makes this a circle: at t = 0.5 both coordinates are (0.25 +
// 0.5·0.7071)/(0.5 + 0.5·0.7071) = 0.7071, at distance 1 from the origin.
Spline quarter_circle() {
  return make_spline(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, std::numbers::sqrt2 / 2, 1});
}
// Runs at constant speed over [0, 1], so parameter and distance are proportional.
Spline straight(Vec2 a, Vec2 b) { return make_spline(1, {0, 0, 1, 1}, {a, b}); }

// Each rejected record breaks a single rule and has fitting counts otherwise: degree 65 comes with
// 66 points and 66 + 65 + 1 = 132 knots, so only the degree limit can turn it away.
TEST(SplineEval, ValidityRule) {
  struct Case {
    const char* name;
    Spline s;
    bool valid;
  } cases[] = {
      {"cubic bezier", bezier(), true},
      {"degree 0", make_spline(0, {0, 0, 1, 1}, {{0, 0}, {1, 0}, {2, 0}}), false},
      {"degree 65", make_spline(65, std::vector<double>(132, 0.0), std::vector<Vec2>(66)), false},
      {"degree equals count", make_spline(2, {0, 0, 0, 1, 1}, {{0, 0}, {1, 0}}), false},
      {"decreasing knot", make_spline(3, {0, 0, 0, 0, 1, 0.5, 1, 1}, kBezierPts), false},
      {"NaN knot", make_spline(3, {0, 0, 0, 0, kNaN, 1, 1, 1}, kBezierPts), false},
      {"weight count", make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, kBezierPts, {1, 1}), false},
      {"knot count", make_spline(3, {0, 0, 0, 1, 1, 1, 1}, kBezierPts), false},
  };
  for (const auto& c : cases) EXPECT_EQ(spline_is_valid(c.s), c.valid) << c.name;
}

TEST(SplineEval, PointsOfBezierAndRationalCircle) {
  const Spline b = bezier();
  EXPECT_TRUE(near_point(spline_eval(b, 0), kBezierPts[0]));
  EXPECT_TRUE(near_point(spline_eval(b, 1), kBezierPts[3]));
  // The cubic Bernstein weights at one half are 1, 3, 3, 1 over 8.
  EXPECT_TRUE(near_point(spline_eval(b, 0.5), (kBezierPts[0] + kBezierPts[1] * 3 + kBezierPts[2] * 3 + kBezierPts[3]) / 8));
  // Parameters outside the domain are clamped to its ends, not extrapolated.
  EXPECT_TRUE(near_point(spline_eval(b, -5), kBezierPts[0]));
  EXPECT_TRUE(near_point(spline_eval(b, 7), kBezierPts[3]));
  const Spline q = quarter_circle();
  for (double t = 0; t <= 1; t += 0.05) EXPECT_NEAR(length(spline_eval(q, t)), 1.0, 1e-12) << t;
  // A zero weight sum falls back to the unweighted sum instead of dividing by zero.
  const Spline z = make_spline(1, {0, 0, 1, 1}, {{2, 4}, {6, 8}}, {0, 0});
  // Both weights are 0, so the weighted sum that comes back undivided is itself (0, 0).
  EXPECT_TRUE(is_finite(spline_eval(z, 0.5)));
  // Invalid records evaluate to their first control point.
  Spline bad = bezier();
  bad.knots.pop_back();
  EXPECT_EQ(spline_eval(bad, 0.7), kBezierPts[0]);
  EXPECT_EQ(spline_eval(Spline{}, 0.7), Vec2{});
  // High degrees take the allocating path and agree with a Bézier of the same points.
  std::vector<Vec2> pts;
  // Thirteen points carry degree 12, above the 10 that the fixed buffers serve.
  for (int i = 0; i < 13; ++i) pts.push_back({double(i), double(i % 3)});
  const Spline high = spline_from_control_points(pts, 12);
  EXPECT_TRUE(near_point(spline_eval(high, 0), pts.front()));
  EXPECT_TRUE(near_point(spline_eval(high, 1), pts.back()));
}

TEST(SplineEval, DerivativeAndTangent) {
  const Spline b = bezier();
  // B'(t) = 3[(1-t)²(P1-P0) + 2t(1-t)(P2-P1) + t²(P3-P2)]
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    const Vec2 d = ((kBezierPts[1] - kBezierPts[0]) * ((1 - t) * (1 - t)) + (kBezierPts[2] - kBezierPts[1]) * (2 * t * (1 - t)) +
                    (kBezierPts[3] - kBezierPts[2]) * (t * t)) * 3;
    EXPECT_TRUE(near_point(spline_derivative_at(b, t), d, 1e-9)) << t;
  }
  // A NaN parameter reads as the start of the domain.
  EXPECT_TRUE(near_point(spline_derivative_at(b, kNaN), spline_derivative_at(b, 0)));
  EXPECT_EQ(spline_derivative_at(Spline{}, 0.5), Vec2{});
  // A damaged record of enormous degree is answered without sizing buffers by it.
  Spline huge = bezier();
  huge.degree = std::uint64_t{1} << 60;
  EXPECT_EQ(spline_derivative_at(huge, 0.5), Vec2{});
  // The overload with explicit bounds is called on purpose: spline_eval would already stop at the
  // validity check and never reach the degree guard.
  EXPECT_EQ(spline_point_at(huge, 0.5, 0, 1), kBezierPts[0]);
  // Rational derivative: the quarter circle moves tangentially.
  const Spline q = quarter_circle();
  // On a circle about the origin the velocity is perpendicular to the position, so their dot
  // product vanishes.
  for (double t : {0.1, 0.5, 0.9}) EXPECT_NEAR(dot(spline_derivative_at(q, t), spline_eval(q, t)), 0.0, 1e-12);
  // x = 1e12·(t − ½)³ stops at t = ½; the tangent there is the chord across it.
  const double k = 1.25e11;
  const Spline cusp = make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{-k, 0}, {k, 0}, {-k, 0}, {k, 0}});
  EXPECT_EQ(spline_derivative_at(cusp, 0.5), Vec2{});
  EXPECT_TRUE(near_point(spline_tangent_at(cusp, 0.5), {1, 0}, 1e-12));
  Spline bad = bezier();
  bad.degree = 0;
  EXPECT_EQ(spline_tangent_at(bad, 0.5), Vec2{});
}

TEST(SplineEval, FromControlPointsKnots) {
  std::vector<Vec2> five(5);
  // Five points of degree 3 need 5 + 3 + 1 = 9 knots; four at each end leave one inner knot, in
  // the middle.
  EXPECT_EQ(spline_from_control_points(five, 3).knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  const Spline two = spline_from_control_points({{0, 0}, {1, 1}}, 3);
  // Two points cannot carry degree 3, so the degree drops to one less than the point count.
  EXPECT_EQ(two.degree, 1u);
  EXPECT_EQ(two.knots, (std::vector<double>{0, 0, 1, 1}));
  // A requested degree of 0 is raised to 1.
  EXPECT_EQ(spline_from_control_points(five, 0).degree, 1u);
}

TEST(SplineSampling, FlatteningCounts) {
  // A control polygon of length 100: m = 2·√(100/0.01) = 200, count = 3·200.
  const Spline s = make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {25, 0}, {50, 0}, {100, 0}});
  // 600 segments have 601 points, as both ends are included.
  EXPECT_EQ(spline_to_points(s, 0.01).size(), 601u);
  // A tolerance of zero or NaN gives no usable count, and the answer is the upper limit of 4000
  // segments.
  EXPECT_EQ(spline_to_points(s, 0).size(), 4001u);
  EXPECT_EQ(spline_to_points(s, kNaN).size(), 4001u);
  const Spline tiny = make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1e-9, 0}, {2e-9, 0}, {3e-9, 0}});
  // However short the curve, 24 segments remain.
  EXPECT_EQ(spline_to_points(tiny, 1).size(), 25u);
  Spline bad = bezier();
  bad.knots.clear();
  // An invalid record yields its control points in place of samples.
  EXPECT_EQ(spline_to_points(bad, 0.1), kBezierPts);
  EXPECT_TRUE(spline_to_points(Spline{}, 0.1).empty());
}

TEST(SplineSampling, Extents) {
  const auto box = [](Vec2 lo, Vec2 hi) { return Extents{lo, hi}; };
  // Degree 1 without weights: the control box exactly.
  EXPECT_EQ(spline_extents(make_spline(1, {0, 0, 0.5, 1, 1}, {{0, 0}, {2, 3}, {-1, 1}})), box({-1, 0}, {2, 3}));
  // The Bézier bulges to y = 1.5 at its middle, below its control box's top.
  const Extents b = spline_extents(bezier());
  // The tolerance on the height is looser than on the ends: the ends are control points, the top
  // lies between knots.
  EXPECT_NEAR(b.max.y, 1.5, 1e-6);
  EXPECT_NEAR(b.min.x, 0, 1e-12);
  EXPECT_NEAR(b.max.x, 4, 1e-12);
  // A NaN control point is left out of the box and the curve is not sampled.
  EXPECT_EQ(spline_extents(make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {kNaN, 0}, {3, 2}, {4, 0}})), box({0, 0}, {4, 2}));
  // Degree 1 with positive weights and a curve whose control points coincide: the control box.
  EXPECT_EQ(spline_extents(make_spline(1, {0, 0, 0.5, 1, 1}, {{0, 0}, {2, 3}, {-1, 1}}, {1, 3, 0.5})), box({-1, 0}, {2, 3}));
  EXPECT_EQ(spline_extents(make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, std::vector<Vec2>(4, {2, 5}))), box({2, 5}, {2, 5}));
}

// A weight of zero or below lets the curve leave its control box, even at degree 1: the
// box must hold the points the curve passes through, not the control points'.
TEST(SplineSampling, ExtentsOfCurvesWithNonPositiveWeightsHoldTheCurve) {
  // In the first case, at t = 0.4, the weight sum is 0.6 − 0.4 = 0.2 and the weighted x is −0.4·10
  // = −4, so the point lies at x = −20 although the control points span only 0 to 10. The second
  // case gives −1.25/0.25 = −5 in the same way.
  const struct {
    const char* name;
    Spline s;
    double t;  // a parameter whose point lies outside the control box
  } cases[] = {
      {"degree 1, weight -1", make_spline(1, {0, 0, 1, 2, 2}, {{0, 0}, {10, 0}, {10, 10}}, {1, -1, 1}), 0.4},
      {"degree 1, weight -0.5", make_spline(1, {0, 0, 1, 2, 2}, {{0, 0}, {5, 5}, {10, 0}}, {1, -0.5, 1}), 0.5},
      {"cubic, weight -2", make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, kBezierPts, {1, -2, 1, 1}), 0.3},
  };
  const auto holds = [](const Extents& e, Vec2 p) {
    return e.min.x <= p.x && p.x <= e.max.x && e.min.y <= p.y && p.y <= e.max.y;
  };
  for (const auto& c : cases) {
    const auto [lo, hi] = spline_domain(c.s);
    const Vec2 away = spline_point_at(c.s, c.t, lo, hi);
    Extents controls;
    for (Vec2 p : c.s.control) controls.add(p);
    // Without this the test could pass on a point inside the control box, where it would prove
    // nothing.
    ASSERT_FALSE(holds(controls, away)) << c.name;  // the fixture shows the fault
    EXPECT_TRUE(holds(spline_extents(c.s), away)) << c.name << ": " << away.x << "," << away.y;
  }
}

// Curves of many spans: per-span samples up to 2000 spans. Beyond that a curve of positive
// weights gets its control box, which holds it, and one with a zero weight 4001 even samples.
TEST(SplineSampling, ExtentsOfManySpans) {
  // A wave whose control points alternate ±1 stays well inside them.
  const auto wave = [](std::size_t spans, bool zero_weight) {
    // A clamped cubic has three control points more than spans. The knots agree: 4 + (spans − 1) +
    // 4 = n + 4.
    const std::size_t n = spans + 3;
    std::vector<Vec2> control(n);
    for (std::size_t i = 0; i < n; ++i)
      control[i] = {double(i), i == 0 || i + 1 == n ? 0.0 : (i % 2 ? 1.0 : -1.0)};
    std::vector<double> knots(4, 0.0);
    for (std::size_t k = 1; k < spans; ++k) knots.push_back(double(k));
    knots.insert(knots.end(), 4, double(spans));
    std::vector<double> weights;
    if (zero_weight) {
      weights.assign(n, 1.0);
      // One zero weight away from the ends is enough to rule out the control box shortcut.
      weights[5] = 0.0;
    }
    return make_spline(3, knots, control, weights);
  };
  // The largest count still sampled span by span is included, to pin the limit from below.
  for (const std::size_t spans : {1000u, 2000u}) {
    const Extents e = spline_extents(wave(spans, false));
    EXPECT_NEAR(e.min.x, 0, 1e-9) << spans;
    // The last control point sits at x = n − 1 = spans + 2, and the clamped curve ends there.
    EXPECT_NEAR(e.max.x, double(spans + 2), 1e-9) << spans;
    // At an inner knot of a uniform cubic the height is (−1 + 4 − 1)/6 = 1/3, so a sampled box
    // ends near 0.33, while the control box would reach 1.
    EXPECT_LT(e.max.y, 0.5) << spans;
    EXPECT_GT(e.max.y, 0.3) << spans;
    EXPECT_GT(e.min.y, -0.5) << spans;
  }
  // 2001 is the first count past the limit. Here the box is exactly the control box, with y from
  // −1 to 1.
  for (const std::size_t spans : {2001u, 3000u, 6000u}) {
    const Extents e = spline_extents(wave(spans, false));
    EXPECT_EQ(e, (Extents{{0, -1}, {double(spans + 2), 1}})) << spans;
    const Spline zero = wave(spans, true);
    const auto [lo, hi] = spline_domain(zero);
    EXPECT_EQ(spline_extents(zero), spline_sampled_extents(zero, lo, hi, 4000, 0, 4000)) << spans;
    // Guards the comparison above: the sampled box must really differ from the control box, or the
    // two paths could not be told apart.
    EXPECT_NE(spline_extents(zero), e) << spans;
  }
}

TEST(SplineSampling, ClosestParameter) {
  const Spline b = bezier();
  // This arch does not cross itself, so a point taken from it has a single nearest parameter, its
  // own.
  for (double t : {0.0, 0.2, 0.5, 0.77, 1.0}) EXPECT_NEAR(spline_closest_parameter(b, spline_eval(b, t)), t, 1e-9) << t;
  // From a point far to the left and below, the start of the arch is nearest.
  EXPECT_NEAR(spline_closest_parameter(b, {-10, -1}), 0.0, 1e-6);
}

TEST(SplineClosest, FindsTheNarrowMinimumBetweenTwoSamples) {
  // The nearest stretch of this cubic is a tight turn; a search that samples each knot
  // span only a few times lands on the wider dip near t = 3.63, twice as far away.
  const Spline s = make_spline(3, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4},
                               {{6.4204023926896312, 1.5926049174735546},
                                {-4.1461045214755714, -2.2899336391812151},
                                {6.9271356515520388, -2.7057161855274039},
                                {1.7952339616950841, -2.6490429719560513},
                                {5.0342156342468787, 8.8607917185465759},
                                {-9.9685798604184281, -0.89308979175412162},
                                {5.9712051838304898, 6.4128724285674252}});
  const Vec2 q{-3.5432503265369331, 2.6469601740005828};
  // Both searches must find the same minimum; the second one returns an optional, hence the
  // dereference.
  for (const double t : {spline_closest_parameter(s, q), *spline_nearest_param(s, q)}) {
    EXPECT_NEAR(t, 3.433652910026, 1e-8);
    // The distance is checked as well as the parameter, so that a wrong dip cannot pass for the
    // right one.
    EXPECT_NEAR(length(spline_eval(s, t) - q), 0.0866212, 1e-7);
  }
}

TEST(SplineClosest, PointsOnTheCurveAndBeyondItsEnds) {
  const Spline wave = spline_from_control_points({{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, -2}, {5, 0}, {6, 1}}, 3);
  for (double t : {0.0, 0.123456, 0.5, 0.77, 1.0}) {
    // A point on the curve is at distance zero, and its parameter must come back to 1e-12 even at
    // ends and at odd values such as 0.123456.
    EXPECT_NEAR(spline_closest_parameter(wave, spline_eval(wave, t)), t, 1e-12) << t;
    EXPECT_NEAR(*spline_nearest_param(wave, spline_eval(wave, t)), t, 1e-12) << t;
  }
  // Beyond the ends the answer stays at the bound of the domain.
  EXPECT_NEAR(spline_closest_parameter(wave, {-5, -1}), 0.0, 1e-12);
  EXPECT_NEAR(spline_closest_parameter(wave, {20, 1}), 1.0, 1e-12);
}

TEST(SplineLength, LengthsAndWalks) {
  const Spline line = straight({0, 0}, {3, 4});
  EXPECT_NEAR(spline_length(line, 0, 1), 5.0, 5e-10);
  // Bounds outside the domain are clamped, so the whole length 5 comes back.
  EXPECT_NEAR(spline_length(line, -3, 9), 5.0, 5e-10);
  // The order of the bounds does not matter; the length is never negative here.
  EXPECT_EQ(spline_length(line, 0.3, 0.7), spline_length(line, 0.7, 0.3));
  EXPECT_EQ(spline_length(line, 0.4, 0.4), 0.0);
  // A NaN or infinite bound gives 0, not the clamped length.
  EXPECT_EQ(spline_length(line, kNaN, 1), 0.0);
  EXPECT_EQ(spline_length(line, 0, kInf), 0.0);
  // A quarter of the unit circle is π/2 long; the allowance is relative to that size.
  EXPECT_NEAR(spline_length(quarter_circle(), 0, 1), std::numbers::pi / 2, 1e-10 * std::numbers::pi);

  const Spline ten = straight({0, 0}, {10, 0});
  // The line covers 10 units over a parameter range of 1, so 2.5 units are 0.25: forwards from 0.5
  // to 0.75, backwards to 0.25.
  EXPECT_NEAR(spline_parameter_at_distance(ten, 0.5, 2.5), 0.75, 1e-12);
  EXPECT_NEAR(spline_parameter_at_distance(ten, 0.5, -2.5), 0.25, 1e-12);
  // A start beyond the domain is clamped first, even for a walk of length zero.
  EXPECT_EQ(spline_parameter_at_distance(ten, 2.0, 0.0), 1.0);
  EXPECT_EQ(spline_parameter_at_distance(ten, 0.5, 100), 1.0);
  EXPECT_EQ(spline_parameter_at_distance(ten, 0.5, -100), 0.0);
  // A NaN start reads as 0, and 5 of the 10 units lead to 0.5.
  EXPECT_NEAR(spline_parameter_at_distance(ten, kNaN, 5), 0.5, 1e-12);
  // Walking along a curved spline lands where its length says.
  const Spline b = bezier();
  const double t = spline_parameter_at_distance(b, 0.1, 2.0);
  // Measures the walked stretch again, which ties the two functions together on a curve of varying
  // speed.
  EXPECT_NEAR(spline_length(b, 0.1, t), 2.0, 1e-9);
}

TEST(SplineEdit, KnotInsertionAndSplit) {
  const Spline b = bezier();
  const auto once = spline_insert_knot(b, 0.5);
  ASSERT_TRUE(once);
  // Insertion adds one knot and one control point and leaves the shape alone, which the loop below
  // checks point by point.
  EXPECT_EQ(once->knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  EXPECT_EQ(once->control.size(), 5u);
  for (double t = 0; t <= 1; t += 0.1) EXPECT_TRUE(near_point(spline_eval(*once, t), spline_eval(b, t), 1e-12));

  const auto parts = spline_split(b, 0.5);
  ASSERT_TRUE(parts);
  const auto& [a, c] = *parts;
  // The cut parameter reaches multiplicity 4, degree plus one, so each part is a clamped curve
  // that ends at the cut. The parts keep the original parameter values.
  EXPECT_EQ(a.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}));
  const Vec2 P0 = kBezierPts[0], P1 = kBezierPts[1], P2 = kBezierPts[2];
  ASSERT_EQ(a.control.size(), 4u);
  // These are the repeated midpoints of the control polygon at one half: the first midpoint, then
  // the midpoint of two midpoints, then the curve point itself.
  EXPECT_TRUE(near_point(a.control[1], (P0 + P1) / 2));
  EXPECT_TRUE(near_point(a.control[2], (P0 + P1 * 2 + P2) / 4));
  EXPECT_TRUE(near_point(a.control[3], spline_eval(b, 0.5)));
  // Compared exactly: the two parts must share the cut point bit for bit so that no gap opens.
  EXPECT_EQ(c.control.front(), a.control.back());
  // A cut at an end, or within 1e-12 of one, would leave a part without length and is refused, as
  // is NaN.
  for (double t : {0.0, 1.0, 1e-13, 1 - 1e-13, kNaN}) EXPECT_FALSE(spline_split(b, t)) << t;

  // A rational quarter circle cut in the middle keeps both halves on the circle.
  const auto halves = spline_split(quarter_circle(), 0.5);
  // The halves are quadratics with six knots, so knots[2] and knots[3] bound the domain of each,
  // and the loop walks that range in tenths.
  ASSERT_TRUE(halves);
  for (const Spline* h : {&halves->first, &halves->second})
    for (double t = 0; t <= 1; t += 0.1) EXPECT_NEAR(length(spline_eval(*h, h->knots[2] + t * (h->knots[3] - h->knots[2]))), 1, 1e-12);

  // 50000 control points is the first count refused.
  Spline big = spline_from_control_points(std::vector<Vec2>(50000), 3);
  EXPECT_FALSE(spline_insert_knot(big, 0.5));
}

TEST(SplineEdit, SubCurveClampReverse) {
  Spline b = bezier();
  // Fit points and the closed flag are set only to show that a sub-curve drops them, even when
  // both bounds lie outside the domain and the control points stay as they were.
  b.fit = {{0, 0}, {4, 0}};
  b.closed = true;
  const auto whole = spline_sub_curve(b, -1, 2);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->fit.empty());
  EXPECT_FALSE(whole->closed);
  EXPECT_EQ(whole->control, b.control);
  // Reversed bounds give no curve; they are not swapped.
  EXPECT_FALSE(spline_sub_curve(b, 0.7, 0.3));
  const auto mid = spline_sub_curve(b, 0.25, 0.75);
  ASSERT_TRUE(mid);
  // The piece keeps the parameter values of the original, so both are evaluated at the same t.
  EXPECT_TRUE(near_point(spline_eval(*mid, 0.25), spline_eval(b, 0.25), 1e-12));
  EXPECT_TRUE(near_point(spline_eval(*mid, 0.75), spline_eval(b, 0.75), 1e-12));

  // An unclamped uniform cubic over knots 0 … 7 clamps to [3, 4].
  const Spline u = make_spline(3, {0, 1, 2, 3, 4, 5, 6, 7}, kBezierPts);
  const auto clamped = spline_clamp_ends(u);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->knots, (std::vector<double>{3, 3, 3, 3, 4, 4, 4, 4}));
  for (double t = 3; t <= 4; t += 0.125) EXPECT_TRUE(near_point(spline_eval(*clamped, t), spline_eval(u, t), 1e-12)) << t;

  Spline r = make_spline(1, {0, 0, 1, 3, 3}, {{0, 0}, {1, 1}, {2, 0}});
  r.fit_opts.start_tangent = Vec2{1, 0};
  const Spline rev = spline_reverse(r);
  // Each knot k becomes 0 + 3 − k, read backwards: the inner knot 1 turns into 2, and the uneven
  // spacing makes the mirroring visible.
  EXPECT_EQ(rev.knots, (std::vector<double>{0, 0, 2, 3, 3}));
  EXPECT_EQ(rev.control.front(), (Vec2{2, 0}));
  // The start tangent (1, 0) moves to the end and changes sign, which leaves no start tangent
  // behind.
  EXPECT_FALSE(rev.fit_opts.start_tangent);
  EXPECT_EQ(rev.fit_opts.end_tangent, (Vec2{-1, 0}));
  // Reversing twice restores the whole record exactly, fit options included.
  EXPECT_EQ(spline_reverse(rev), r);
}

TEST(SplineJoin, ElevateJoinLineExtendArc) {
  const Spline v = make_spline(1, {0, 0, 0.5, 1, 1}, {{0, 0}, {1, 1}, {2, 0}});
  const auto up = spline_elevate_degree(v, 2);
  ASSERT_TRUE(up);
  // The inner knot rises to multiplicity 2, equal to the new degree. This keeps the corner at (1,
  // 1) and adds the midpoint of each leg as a control point.
  EXPECT_EQ(up->knots, (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
  EXPECT_EQ(up->control, (std::vector<Vec2>{{0, 0}, {0.5, 0.5}, {1, 1}, {1.5, 0.5}, {2, 0}}));
  for (double t = 0; t <= 1; t += 0.1) EXPECT_TRUE(near_point(spline_eval(*up, t), spline_eval(v, t), 1e-12));
  // A lower degree is refused, and so is 26 in the next check.
  EXPECT_FALSE(spline_elevate_degree(bezier(), 2));
  EXPECT_FALSE(spline_elevate_degree(v, 26));
  const auto cubic5 = spline_elevate_degree(bezier(), 5);
  ASSERT_TRUE(cubic5);
  for (double t = 0; t <= 1; t += 0.1) EXPECT_TRUE(near_point(spline_eval(*cubic5, t), spline_eval(bezier(), t), 1e-12));

  const auto joined = spline_join(straight({0, 0}, {1, 0}), straight({1, 0}, {1, 2}));
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->control, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 2}}));
  // The second line is twice as long as the first, so its parameter range is stretched from 1 to 2
  // and the speed stays the same across the joint: 1 + 2 = 3.
  EXPECT_EQ(joined->knots, (std::vector<double>{0, 0, 1, 3, 3}));
  const auto gap = spline_join(straight({0, 0}, {1, 0}), straight({1.2, 0}, {2, 0}));
  ASSERT_TRUE(gap);
  // The ends at x = 1 and x = 1.2 are both moved to their midpoint 1.1.
  EXPECT_TRUE(near_point(gap->control[1], {1.1, 0}));

  const Spline l = spline_line({0, 0}, {3, 4}, 3);
  // The domain is as long as the line, 5 for sides 3 and 4, and the control points divide it into
  // thirds.
  EXPECT_EQ(l.knots, (std::vector<double>{0, 0, 0, 0, 5, 5, 5, 5}));
  EXPECT_TRUE(near_point(l.control[1], {1, 4.0 / 3}));
  // A line without length still needs a domain that is not empty, so it gets the length 1.
  EXPECT_EQ(spline_line({1, 1}, {1, 1}, 1).knots.back(), 1.0);

  const auto ext = spline_extend(straight({0, 0}, {1, 0}), true, 2);
  ASSERT_TRUE(ext);
  // Extending adds the distance beyond the chosen end: 1 + 2 = 3 at the end, and 0 − 2 = −2 at the
  // start below.
  EXPECT_TRUE(near_point(spline_eval(*ext, spline_domain(*ext).second), {3, 0}));
  const auto ext0 = spline_extend(straight({0, 0}, {1, 0}), false, 2);
  ASSERT_TRUE(ext0);
  EXPECT_TRUE(near_point(spline_eval(*ext0, spline_domain(*ext0).first), {-2, 0}));
  Spline closed = straight({0, 0}, {1, 0});
  closed.closed = true;
  // A closed curve has no free end to extend, and a distance of zero or below is refused too.
  EXPECT_FALSE(spline_extend(closed, true, 1));
  EXPECT_FALSE(spline_extend(straight({0, 0}, {1, 0}), true, 0));
  EXPECT_FALSE(spline_extend(straight({0, 0}, {1, 0}), true, -1));

  const auto arc = spline_from_elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, std::numbers::pi / 2);
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->control.size(), 3u);
  EXPECT_TRUE(near_point(arc->control[1], {1, 1}));
  // The middle weight is the cosine of half the sweep, 45° for a quarter turn, and the parameter
  // is the angle itself.
  EXPECT_NEAR(arc->weights[1], std::cos(std::numbers::pi / 4), 1e-15);
  EXPECT_NEAR(arc->knots.back(), std::numbers::pi / 2, 1e-15);
  EXPECT_EQ(arc->knots.size(), 6u);
  // More than a full turn is refused once it exceeds the small allowance.
  EXPECT_FALSE(spline_from_elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, 2 * std::numbers::pi + 2e-9));
  // A full turn takes four quarter pieces of two new control points each plus the first point: 4·2
  // + 1 = 9.
  EXPECT_EQ(spline_from_elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, 2 * std::numbers::pi)->control.size(), 9u);
  // An excess of 1e-10 over a quarter turn must not start a second piece.
  EXPECT_EQ(spline_from_elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, std::numbers::pi / 2 + 1e-10)->control.size(), 3u);
  // Parallel axes span no ellipse.
  EXPECT_FALSE(spline_from_elliptical_arc({0, 0}, {1, 0}, {2, 0}, 0, 1));
  // A clockwise half ellipse stays on its ellipse.
  const auto cw = spline_from_elliptical_arc({1, 2}, {3, 0}, {0, 1}, 0, -std::numbers::pi);
  ASSERT_TRUE(cw);
  const auto [lo, hi] = spline_domain(*cw);
  for (double f = 0; f <= 1; f += 0.05) {
    const Vec2 p = spline_eval(*cw, lo + f * (hi - lo)) - Vec2{1, 2};
    // With the centre taken off, (x/3)² + y² must be 1.
    EXPECT_NEAR(p.x * p.x / 9 + p.y * p.y, 1.0, 1e-12);
    // A negative sweep runs below the centre, so y never rises above 0; an arc in the wrong
    // direction would satisfy the ellipse equation but fail here.
    EXPECT_LE(p.y, 1e-12);
  }
}

}  // namespace
}  // namespace quodra::geom

namespace quodra::geom {
namespace {

// Looks at control points and knots only; weights are not examined.
bool finite_record(const Spline& s) {
  return std::all_of(s.control.begin(), s.control.end(), is_finite) &&
         std::all_of(s.knots.begin(), s.knots.end(), [](double k) { return std::isfinite(k); });
}

// Damaged and degenerate records: every edit answers none or a finite record, and the
// measuring calls answer finite values, without hanging.
TEST(SplineEdit, DegenerateRecordsGiveNoneOrFiniteResults) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Spline> bad;
  bad.push_back(Spline{});
  bad.push_back(make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, std::vector<Vec2>(4, Vec2{2, 2})));              // one point
  bad.push_back(make_spline(3, {0, 0, 0, 0, 0, 0, 0, 0}, kBezierPts));                                 // empty domain
  bad.push_back(make_spline(3, {0, 0, 0, 0, 1, 0.5, 1, 1}, kBezierPts));                               // out of order
  // The distance between the two middle points is 2e308, beyond the range of a double, although
  // every input value is finite.
  bad.push_back(make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1e308, 1e308}, {-1e308, 1e308}, {1, 0}}));
  bad.push_back(make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {inf, 0}, {2, 2}, {3, 0}}));
  bad.push_back(make_spline(3, {0, 0, 0, 0, nan, 1, 1, 1}, kBezierPts));
  // At t = 0.5 the weight sum is 0.25 − 0.5 + 0.25 = 0, which is the very parameter where this
  // record is split and gets its knot.
  bad.push_back(make_spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 0}}, {1, -1, 1}));
  // The domain is far shorter than the 1e-12 knot tolerance, so start and end count as the same
  // knot.
  bad.push_back(make_spline(1, {0, 0, 1e-300, 1e-300}, {{0, 0}, {1, 1}}));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const Spline& s = bad[i];
    // Records that already hold NaN or infinity are not asked for finite edits, only for an
    // answer.
    const bool finite_input = finite_record(s);
    for (const auto& r : {spline_insert_knot(s, 0.5), spline_clamp_ends(s), spline_elevate_degree(s, 4),
                          spline_extend(s, true, 1), spline_sub_curve(s, 0.2, 0.8)})
      if (r && finite_input) { EXPECT_TRUE(finite_record(*r)) << i; }
    if (auto parts = spline_split(s, 0.5); parts && finite_input) {
      EXPECT_TRUE(finite_record(parts->first) && finite_record(parts->second)) << i;
    }
    if (auto j = spline_join(s, s)) { EXPECT_TRUE(finite_record(*j)) << i; }
    EXPECT_TRUE(std::isfinite(spline_length(s, 0, 1))) << i;
    // Only NaN is ruled out for the two parameter searches; the length above must also be finite.
    EXPECT_FALSE(std::isnan(spline_parameter_at_distance(s, 0.5, 1))) << i;
    EXPECT_FALSE(std::isnan(spline_closest_parameter(s, {1, 1}))) << i;
    // The cap of 4000 segments holds for damaged records too, even with a tolerance of zero.
    EXPECT_LE(spline_to_points(s, 0).size(), 4001u) << i;
    (void)spline_extents(s);
  }
}

}  // namespace
}  // namespace quodra::geom
