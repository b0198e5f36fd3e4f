#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/hatch/face_tracing.h"
#include "geom/hatch/selection_outline.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;
constexpr double kOutlineEps = 1e-9;

std::vector<Vec2> ring(Vec2 c, double r, int n) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= n; ++i) pts.push_back(c + Vec2{std::cos(i * 2 * std::numbers::pi / n), std::sin(i * 2 * std::numbers::pi / n)} * r);
  pts.back() = pts.front();
  return pts;
}
std::vector<Vec2> square_points(double x, double y, double s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}}; }

TEST(SelectionOutline, ConnectedLinework) {
  EXPECT_FALSE(selection_outline({square_points(0, 0, 1), square_points(5, 5, 1)}, kOutlineEps, 0));
  EXPECT_FALSE(selection_outline({{{0, 0}, {1, 0}, {1, 1}}}, kOutlineEps, 0));
  // A square with a line sticking out keeps the square's outline, made of the square alone.
  const auto tail = selection_outline({square_points(0, 0, 2), {{2, 1}, {5, 1}}}, kOutlineEps, 0);
  ASSERT_TRUE(tail);
  EXPECT_NEAR(polygon_signed_area(tail->points), 4, 1e-12);
  EXPECT_EQ(tail->sources, (std::vector<std::size_t>{0}));
  // Two overlapping circles: their union, counter-clockwise.
  const auto both = selection_outline({ring({0, 0}, 1, 256), ring({1, 0}, 1, 256)}, kOutlineEps, 0);
  ASSERT_TRUE(both);
  const double lens = 2 * std::acos(0.5) - 0.5 * std::sqrt(3.0);
  EXPECT_NEAR(polygon_signed_area(both->points), 2 * std::numbers::pi - lens, 2e-3);
  EXPECT_EQ(both->sources, (std::vector<std::size_t>{0, 1}));
  double min_x = 1e9, max_x = -1e9;
  for (Vec2 p : both->points) min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
  EXPECT_NEAR(min_x, -1, 1e-12);
  EXPECT_NEAR(max_x, 2, 1e-12);
}

TEST(SelectionOutline, InteriorPoint) {
  EXPECT_TRUE(near_point(*polygon_interior_point({{0, 0}, {4, 0}, {4, 2}, {0, 2}}), {2, 1}));
  // A U whose thin base lies below a quarter of the height: the left arm at half height.
  const std::vector<Vec2> u{{0, 0}, {5, 0}, {5, 10}, {4, 10}, {4, 1}, {1, 1}, {1, 10}, {0, 10}};
  EXPECT_TRUE(near_point(*polygon_interior_point(u), {0.5, 5}));
  EXPECT_FALSE(polygon_interior_point({{0, 1}, {3, 1}, {5, 1}}));
  EXPECT_FALSE(polygon_interior_point({{0, 0}, {1, 1}}));
}

}  // namespace
}  // namespace quodra::geom
