// The ellipse and spline evaluators of the snap searches.
#include <gtest/gtest.h>

#include <numbers>

#include "engine/snap/curve_eval.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using testing::expect_near;

TEST(SnapCurveEval, EllipsePointsAndDerivative) {
  const Vec2 c{1, 2}, m{3, 1};
  const double k = 0.5;
  const Vec2 n{-k * m.y, k * m.x};
  expect_near(ellipse_point_eval(c, m, k, 0), c + m);
  expect_near(ellipse_point_eval(c, m, k, std::numbers::pi / 2), c + n);
  expect_near(ellipse_derivative_eval(n, m, 0), n);
  expect_near(ellipse_derivative_eval(n, m, std::numbers::pi / 2), Vec2{0, 0} - m);
}

TEST(SnapCurveEval, SplineDerivativeIsOneSidedAtTheEndsAndZeroWhenInvalid) {
  geom::Spline s;  // the line from (0, 0) to (4, 2) on [0, 1]
  s.degree = 1, s.control = {{0, 0}, {4, 2}}, s.knots = {0, 0, 1, 1};
  expect_near(spline_point_eval(s, 0.5), {2, 1});
  expect_near(spline_derivative_eval(s, 0.01, 0, 1, 0), {4, 2});
  expect_near(spline_derivative_eval(s, 0.01, NAN, NAN, 0.5), {4, 2});
  expect_near(spline_derivative_eval(s, 0, 0, 1, 0.5), {0, 0});
  s.knots = {0, 1, 0.5, 1};  // decreasing: read as its first control point everywhere
  expect_near(spline_point_eval(s, 0.7), {0, 0});
  expect_near(spline_derivative_eval(s, 0.01, 0, 1, 0.5), {0, 0});
}

}  // namespace
}  // namespace quodra::engine
