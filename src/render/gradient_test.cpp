// Gradient bands cover the fill once and run from the first colour to the second.
#include <gtest/gtest.h>

#include <cmath>

#include "render/gradient.h"

namespace quodra::render {
namespace {

// The absolute value counts triangles of either winding as positive, so overlapping bands raise
// the total instead of cancelling out.
double area(const std::vector<geom::Vec2>& t) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += std::abs(geom::cross(t[i + 1] - t[i], t[i + 2] - t[i])) / 2;
  return a;
}

// An empty list gives NAN, and since comparisons with NAN are false, an empty band fails the order
// checks below.
double mean_x(const std::vector<geom::Vec2>& t) {
  double x = 0;
  for (auto p : t) x += p.x;
  return t.empty() ? NAN : x / t.size();
}

TEST(Gradient, BandsPartitionTheFillInOrder) {
  // Two triangles along the diagonal cover 64 x 64 = 4096 square units, the total that the bands
  // of each gradient name must add up to.
  std::vector<geom::Vec2> square{{0, 0}, {64, 0}, {64, 64}, {0, 0}, {64, 64}, {0, 64}};
  for (const char* name : {"LINEAR", "INVLINEAR", "SPHERICAL", "CYLINDER", "curved"}) {
    doc::Gradient g;
    g.name = name;
    auto bands = gradient_bands(g, square);
    ASSERT_TRUE(bands) << name;
    double total = 0;
    for (const auto& b : *bands) total += area(b);
    EXPECT_NEAR(total, 64 * 64, 1e-6) << name;
  }
  doc::Gradient lin;
  auto b = *gradient_bands(lin, square);
  // Bands 1 and 62 mirror each other in the range 0 to 63.
  EXPECT_LT(mean_x(b[1]), mean_x(b[62]));
  lin.name = "INVLINEAR";
  auto inv = *gradient_bands(lin, square);
  EXPECT_GT(mean_x(inv[1]), mean_x(inv[62]));
  // A degenerate extent has no bands.
  EXPECT_FALSE(gradient_bands(doc::Gradient{}, {{1, 1}, {1, 1}, {1, 1}}));
}

}  // namespace
}  // namespace quodra::render
