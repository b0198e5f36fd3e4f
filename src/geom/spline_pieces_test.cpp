/*
 * Checks the Bézier pieces, the arc length and the closest-point searches, each against a slower
 * or more general computation of the same quantity. Piece evaluation is compared with the general
 * spline evaluation on fixed records, length with a fine fixed subdivision, and the searches with
 * thousands of plain samples. The random tests draw their curves and query points from one seeded
 * generator per test, so a curve depends on its index and on every draw made before it; adding or
 * reordering draws changes all later cases. Failure messages carry the case index for that reason.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "geom/gauss_legendre.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "geom/spline_length.h"
#include "geom/spline_nearest.h"
#include "geom/spline_pieces.h"
#include "geom/spline_sampling.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kNaN;
using testing::make_spline;


// Random curves of degree 1 to 5: wavy ones along x and tangled ones, half of them
// rational with weights from 0.3 to 2.3.
struct Curves {
  std::mt19937_64 rng{20261219};
  std::uniform_real_distribution<double> u{-1, 1};
  Spline next(int i) {
    // Between 4 and 20 control points.
    const std::size_t n = 4 + rng() % 17;
    std::vector<Vec2> pts;
    // The index picks the kind: multiples of 3 scatter points over a square of side 20, the rest
    // advance x by 1 with a jitter under 0.3, so neighbouring x values stay at least 0.4 apart and
    // never turn back.
    for (std::size_t k = 0; k < n; ++k)
      pts.push_back(i % 3 ? Vec2{double(k) + u(rng) * 0.3, u(rng) * 2} : Vec2{u(rng) * 10, u(rng) * 10});
    Spline s = spline_from_control_points(std::move(pts), 1 + rng() % 5);
    // Odd indices get weights. All are positive, so the weight sum cannot vanish and control boxes
    // still bound the pieces.
    if (i % 2)
      for (std::size_t k = 0; k < s.control.size(); ++k) s.weights.push_back(1.3 + u(rng));
    return s;
  }
  // Spreads x over 0 to n and y over -3 to 3, a band slightly larger than the one the wavy curves
  // occupy, so some points fall past the end or outside the waves.
  Vec2 near_point(const Spline& s) {
    const double n = static_cast<double>(s.control.size());
    return {(u(rng) + 1) * n / 2, u(rng) * 3};
  }
};

TEST(SplinePieces, AgreeWithTheGeneralEvaluation) {
  // Clamped, unclamped, with a knot of full multiplicity inside (a corner), rational.
  const std::vector<Spline> cases{
      make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}),
      make_spline(2, {0, 1, 2, 3, 4, 5, 6}, {{0, 0}, {1, 3}, {2, -1}, {4, 1}}),
      make_spline(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}),
      make_spline(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1}),
      make_spline(1, {0, 0, 0.25, 1, 1}, {{0, 0}, {1, 0}, {1, 1}}),
      make_spline(5, {0, 0, 0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1, 1, 1},
           {{0, 0}, {1, 2}, {2, -2}, {3, 3}, {4, 0}, {5, 1}, {6, -1}, {7, 0}}, {1, 2, 0.5, 1, 3, 1, 0.7, 1}),
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const Spline& s = cases[c];
    const auto pieces = SplinePieces::make(s);
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(pieces) << c;
    const auto [lo, hi] = spline_domain(s);
    // The 65 parameters include both ends and some inner knots: on the domain [0, 2] of the third
    // case, k = 32 is exactly the corner at 1, where both evaluations must pick the same side.
    for (int k = 0; k <= 64; ++k) {
      const double t = lo + (hi - lo) * k / 64;
      const Vec2 p = spline_point_at(s, t, lo, hi), d = spline_derivative_at(s, t);
      EXPECT_LT(length(pieces->point(t) - p), 1e-13 * (1 + length(p))) << c << " " << t;
      EXPECT_LT(length(pieces->derivative(t) - d), 1e-12 * (1 + length(d))) << c << " " << t;
      const SplinePieces::Jet j = pieces->jet(t);
      EXPECT_LT(length(j.d1 - d), 1e-12 * (1 + length(d))) << c << " " << t;
      // The second derivative against a central difference of the first, off the knots.
      const double h = 1e-6 * (hi - lo), m = std::clamp(t, lo + 2 * h, hi - 2 * h) + h / 3;
      // The derivative may jump at a knot, so a difference reaching across one says nothing. At t
      // = lo the shifted m lies 7h/3 inside and is compared; at t = hi it lies 5h/3 inside and is
      // skipped.
      const bool near_knot = std::any_of(s.knots.begin(), s.knots.end(), [&](double kt) { return std::fabs(kt - m) < 2 * h; });
      if (!near_knot) {
        const Vec2 fd = (pieces->derivative(m + h) - pieces->derivative(m - h)) / (2 * h);
        // Looser than the checks above because dividing by 2h magnifies the rounding of the two
        // derivatives.
        EXPECT_LT(length(pieces->jet(m).d2 - fd), 1e-5 * (1 + length(fd))) << c << " " << m;
      }
    }
  }
}

TEST(SplinePieces, LeaveDamagedRecordsToTheGeneralEvaluation) {
  const std::vector<Spline> cases{
      make_spline(3, {0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}),            // too few knots
      make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {kNaN, 2}, {3, 2}, {4, 0}}),       // NaN point
      make_spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 0}}, {1, kNaN, 1}),           // NaN weight
      make_spline(3, {1, 1, 1, 1, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}),          // empty domain
      make_spline(1, {0, 0, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 0}}),                            // empty last span
  };
  // In the last record n is 3 and knots 2 and 3 are both 1, so the final span is empty although
  // the domain [0, 1] is not.
  for (std::size_t c = 0; c < cases.size(); ++c) EXPECT_FALSE(SplinePieces::make(cases[c])) << c;
}

// The length by a composite five-point rule with 400 pieces per knot span.
double reference_length(const Spline& s) {
  const auto [lo, hi] = spline_domain(s);
  std::vector<double> br{lo};
  // The strict comparison drops repeated knots, so no stretch of zero width is summed.
  for (double k : s.knots)
    if (k > br.back() && k < hi) br.push_back(k);
  br.push_back(hi);
  // Speed and quadrature rule are the ones spline_length uses, so the comparison bears on how the
  // interval is split and refined.
  const auto speed = [&](double t) { return length(spline_derivative_at(s, t)); };
  double sum = 0;
  for (std::size_t j = 0; j + 1 < br.size(); ++j)
    for (int i = 0; i < 400; ++i)
      sum += gauss_legendre5(speed, br[j] + (br[j + 1] - br[j]) * i / 400, br[j] + (br[j + 1] - br[j]) * (i + 1) / 400);
  return sum;
}

TEST(SplineLength, AgreesWithAFineCompositeRuleAndWalksBackToItself) {
  Curves g;
  for (int i = 0; i < 60; ++i) {
    // 3i + 1 is never a multiple of 3, which selects the wavy kind, and it alternates between odd
    // and even, so weighted and plain curves both occur.
    const Spline s = g.next(3 * i + 1);  // wavy curves: no cusp, where the reference is exact
    const double whole = spline_length(s, 0, 1);
    EXPECT_NEAR(whole, reference_length(s), 1e-12 * whole) << i;
    for (double frac : {0.17, 0.5, 0.93}) {
      // The distance is a fraction of what remains up to 1, so the walk ends inside the domain.
      // The result is checked by measuring its length again, not by comparing parameters.
      const double t = spline_parameter_at_distance(s, 0.2, frac * spline_length(s, 0.2, 1));
      EXPECT_NEAR(spline_length(s, 0.2, t), frac * spline_length(s, 0.2, 1), 1e-10 * whole) << i << " " << frac;
      // A negative distance walks from 0.8 towards 0.
      const double back = spline_parameter_at_distance(s, 0.8, -frac * spline_length(s, 0, 0.8));
      EXPECT_NEAR(spline_length(s, back, 0.8), frac * spline_length(s, 0, 0.8), 1e-10 * whole) << i << " " << frac;
    }
  }
}

TEST(SplineClosest, NoFartherThanDenseSamplesAndAFoot) {
  Curves g;
  for (int i = 0; i < 300; ++i) {
    const Spline s = g.next(i);
    const Vec2 q = i % 3 ? g.near_point(s) : Vec2{g.u(g.rng) * 12, g.u(g.rng) * 12};
    double dense = std::numeric_limits<double>::infinity();
    // The smallest of 4001 sampled distances can only be at or above the true minimum, so a
    // correct search may not exceed it beyond rounding.
    for (int k = 0; k <= 4000; ++k) dense = std::min(dense, length(spline_eval(s, k / 4000.0) - q));
    for (const double t : {spline_closest_parameter(s, q), *spline_nearest_param(s, q)}) {
      const Vec2 c = spline_eval(s, t);
      EXPECT_LE(length(c - q), dense * (1 + 1e-12)) << i;
      // Inside the domain the nearest point is a foot: the chord to q is normal there.
      const Vec2 d = spline_derivative_at(s, t);
      // Left out are the ends, where the nearest point need not be a foot, points of zero speed,
      // which have no direction, and exact knots, where the curve may have a corner.
      if (t > 1e-9 && t < 1 - 1e-9 && length(d) > 0 && !std::binary_search(s.knots.begin(), s.knots.end(), t)) {
        // Dividing by the speed makes the test independent of parametrization; the added 1 keeps
        // the divisor above zero when q lies on the curve.
        EXPECT_LT(std::fabs(dot(c - q, d)) / (length(d) * (length(c - q) + 1)), 1e-9) << i << " " << t;
      }
    }
  }
}

TEST(SplineClosest, PointsOnTheCurveAndBeyondItsEnds) {
  // The control points' x values rise steadily, so the curve does not cross itself and each point
  // on it has one parameter to recover.
  const Spline wave = spline_from_control_points({{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, -2}, {5, 0}, {6, 1}}, 3);
  for (double t : {0.0, 0.123456, 0.5, 0.77, 1.0}) {
    EXPECT_NEAR(spline_closest_parameter(wave, spline_eval(wave, t)), t, 1e-12) << t;
    EXPECT_NEAR(*spline_nearest_param(wave, spline_eval(wave, t)), t, 1e-12) << t;
  }
  // Points beyond an end must give that end exactly, hence equality without a tolerance.
  EXPECT_EQ(spline_closest_parameter(wave, {-5, -1}), 0.0);
  EXPECT_EQ(spline_closest_parameter(wave, {20, 1}), 1.0);
}

}  // namespace
}  // namespace quodra::geom
