// Degree elevation keeps the curve point for point, adds the expected control points
// and knots, and refuses what it cannot lift.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/spline_elevate.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::make_spline;
using testing::near_point;

void expect_same_curve(const Spline& a, const Spline& b, double eps = 1e-9) {
  auto [lo, hi] = spline_domain(a);
  auto [lo2, hi2] = spline_domain(b);
  EXPECT_NEAR(lo, lo2, 1e-12);
  EXPECT_NEAR(hi, hi2, 1e-12);
  for (int i = 0; i <= 200; ++i) {
    const double t = lo + (hi - lo) * i / 200.0;
    EXPECT_TRUE(near_point(spline_eval(a, t), spline_eval(b, t), eps)) << "t = " << t;
  }
}

std::size_t multiplicity(const std::vector<double>& k, double v) {
  std::size_t n = 0;
  for (double x : k) n += x == v;
  return n;
}

TEST(SplineElevate, KeepsTheCurveAndRaisesEveryKnot) {
  // A cubic with a simple and a double inner knot, and a rational quadratic quarter circle.
  const Spline cubic = make_spline(3, {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3},
                                   {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}, {9, 3}});
  const double w = std::numbers::sqrt2 / 2;
  const Spline arc = make_spline(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, w, 1});
  const Spline fitted = spline_through_points(std::vector<Vec2>{{0, 0}, {2, 1}, {3, -1}, {5, 0}, {6, 2}, {8, 1}},
                                              false, FitOptions{});
  for (const Spline* s : {&cubic, &arc, &fitted}) {
    for (std::uint64_t d : {s->degree + 1, s->degree + 2, std::uint64_t{25}}) {
      SCOPED_TRACE(::testing::Message() << "degree " << s->degree << " to " << d);
      std::optional<Spline> e = spline_raise_degree(*s, d);
      ASSERT_TRUE(e);
      ASSERT_TRUE(spline_is_valid(*e));
      EXPECT_EQ(e->degree, d);
      EXPECT_EQ(e->weights.empty(), s->weights.empty());
      EXPECT_TRUE(e->fit.empty());
      expect_same_curve(*s, *e);
      // Continuity is kept: an inner knot of multiplicity m gets m + (d − p), no more.
      for (std::size_t i = s->degree + 1; i < s->control.size(); ++i)
        EXPECT_EQ(multiplicity(e->knots, s->knots[i]), multiplicity(s->knots, s->knots[i]) + (d - s->degree));
    }
  }
  // The quarter circle stays on the circle.
  std::optional<Spline> e = spline_raise_degree(arc, 5);
  ASSERT_TRUE(e);
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(length(spline_eval(*e, i / 20.0)), 1.0, 1e-12);
}

TEST(SplineElevate, PeriodicCurvesAreClampedFirst) {
  const Spline closed = spline_through_points(std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true, FitOptions{});
  std::optional<Spline> e = spline_raise_degree(closed, 4);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->degree, 4u);
  expect_same_curve(closed, *e);
}

TEST(SplineElevate, SameDegreeAndRefusals) {
  const Spline s = make_spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 0}});
  EXPECT_EQ(spline_raise_degree(s, 2), s);
  EXPECT_FALSE(spline_raise_degree(s, 1));   // lowering is not elevation
  EXPECT_FALSE(spline_raise_degree(s, 65));  // beyond the record's degree range
  Spline broken = s;
  broken.knots.pop_back();
  EXPECT_FALSE(spline_raise_degree(broken, 3));
}

}  // namespace
}  // namespace quodra::geom
