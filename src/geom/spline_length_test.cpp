// Spline length and the parameter at a distance, against a fine composite rule.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geom/gauss_legendre.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "geom/spline_length.h"

namespace quodra::geom {
namespace {

// Random curves of degree 1 to 5: wavy ones along x and tangled ones, half of them
// rational with weights from 0.3 to 2.3.
struct Curves {
  std::mt19937_64 rng{20261219};
  std::uniform_real_distribution<double> u{-1, 1};
  Spline next(int i) {
    const std::size_t n = 4 + rng() % 17;
    std::vector<Vec2> pts;
    for (std::size_t k = 0; k < n; ++k)
      pts.push_back(i % 3 ? Vec2{double(k) + u(rng) * 0.3, u(rng) * 2} : Vec2{u(rng) * 10, u(rng) * 10});
    Spline s = spline_from_control_points(std::move(pts), 1 + rng() % 5);
    if (i % 2)
      for (std::size_t k = 0; k < s.control.size(); ++k) s.weights.push_back(1.3 + u(rng));
    return s;
  }
};

// The length by a composite five-point rule with 400 pieces per knot span.
double reference_length(const Spline& s) {
  const auto [lo, hi] = spline_domain(s);
  std::vector<double> br{lo};
  for (double k : s.knots)
    if (k > br.back() && k < hi) br.push_back(k);
  br.push_back(hi);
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
    const Spline s = g.next(3 * i + 1);  // wavy curves: no cusp, where the reference is exact
    const double whole = spline_length(s, 0, 1);
    EXPECT_NEAR(whole, reference_length(s), 1e-12 * whole) << i;
    for (double frac : {0.17, 0.5, 0.93}) {
      const double t = spline_parameter_at_distance(s, 0.2, frac * spline_length(s, 0.2, 1));
      EXPECT_NEAR(spline_length(s, 0.2, t), frac * spline_length(s, 0.2, 1), 1e-10 * whole) << i << " " << frac;
      const double back = spline_parameter_at_distance(s, 0.8, -frac * spline_length(s, 0, 0.8));
      EXPECT_NEAR(spline_length(s, back, 0.8), frac * spline_length(s, 0, 0.8), 1e-10 * whole) << i << " " << frac;
    }
  }
}

}  // namespace
}  // namespace quodra::geom
