/*
 * Measures areas and volumes on a 20 × 20 surface of two triangles and compares them with results
 * that can be worked out by hand. square_surface builds the ground from a level function and
 * square makes a boundary in the same offset drawing coordinates, so a wrong shift to the
 * surface's origin would show up in the covered areas. The remaining tests fix which refusal wins
 * when several apply, and the exact text of the CSV row.
 */
#include "survey/surface_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra::survey {
namespace {

using geom::Vec2;

// Two triangles over the square (0, 0)–(20, 20) at the drawing offset (1000, 2000),
// levels from the function.
template <class Z>
GroundSurface square_surface(Z z) {
  auto c = [&](double x, double y) { return geom::Vec3{1000 + x, 2000 + y, z(x, y)}; };
  // Both triangles run counter-clockwise, as the clipping needs, and share the diagonal from (0,
  // 0) to (20, 20), so boundaries across it also test that the pieces add up.
  const std::vector<SurfaceTriangle> t = {{c(0, 0), c(20, 0), c(20, 20)}, {c(0, 0), c(20, 20), c(0, 20)}};
  return *ground_surface_from_triangles(t);
}

std::vector<Vec2> square(double x0, double y0, double side) {
  return {{1000 + x0, 2000 + y0}, {1000 + x0 + side, 2000 + y0}, {1000 + x0 + side, 2000 + y0 + side}, {1000 + x0, 2000 + y0 + side}};
}

TEST(SurfaceMeasure, FlatGroundAreasAndVolumes) {
  const GroundSurface flat = square_surface([](double, double) { return 5.0; });
  std::vector<Vec2> inside = square(5, 5, 10);
  auto areas = surface_area_in_boundary(flat, inside);
  ASSERT_TRUE(areas);
  EXPECT_NEAR(areas->plan, 100, 1e-9);
  EXPECT_NEAR(areas->covered, 100, 1e-9);
  EXPECT_NEAR(areas->sloped, 100, 1e-9);
  EXPECT_NEAR(volume_to_level(flat, inside, 4)->cut, 100, 1e-9);
  EXPECT_NEAR(volume_to_level(flat, inside, 4)->fill, 0, 1e-9);
  EXPECT_NEAR(volume_to_level(flat, inside, 6)->fill, 100, 1e-9);

  // Clockwise gives the same; half outside covers half.
  std::vector<Vec2> clockwise(inside.rbegin(), inside.rend());
  EXPECT_NEAR(volume_to_level(flat, clockwise, 4)->cut, 100, 1e-9);
  // The square spans x from 15 to 25 and the ground ends at 20, which leaves 5 × 10 = 50 covered.
  auto half = surface_area_in_boundary(flat, square(15, 5, 10));
  EXPECT_NEAR(half->plan, 100, 1e-9);
  EXPECT_NEAR(half->covered, 50, 1e-9);
  // Surrounding the whole surface covers all of it.
  EXPECT_NEAR(surface_area_in_boundary(flat, square(-10, -10, 50))->covered, 400, 1e-9);
}

TEST(SurfaceMeasure, SlopesAndAFormationThroughTheGround) {
  const GroundSurface slope = square_surface([](double x, double) { return x; });
  auto areas = surface_area_in_boundary(slope, square(0, 0, 20));
  // Level = x rises 1 in 1, so the sloped area is √2 times the covered area on both triangles.
  EXPECT_NEAR(areas->sloped, areas->covered * std::sqrt(2.0), 1e-9);
  // Level = x over 0..20 against level 10: a wedge of 20 × 10 × 10 / 2 on each side.
  auto v = volume_to_level(slope, square(0, 0, 20), 10);
  EXPECT_NEAR(v->cut, 1000, 1e-9);
  EXPECT_NEAR(v->fill, 1000, 1e-9);
  // A concave L-shaped boundary: the prism under z = x over it, worked out by hand.
  const std::vector<Vec2> ell = {{1000, 2000}, {1020, 2000}, {1020, 2010}, {1010, 2010}, {1010, 2020}, {1000, 2020}};
  auto l = volume_to_level(slope, ell, 0);
  EXPECT_NEAR(l->covered, 300, 1e-9);
  // The lower strip is 20 × 10 with a mean level of 10, the upper square 10 × 10 with a mean of 5:
  // 2000 + 500 = 2500.
  EXPECT_NEAR(l->cut, 20 * 10 * 10 + 10 * 10 * 5, 1e-9);
}

TEST(SurfaceMeasure, BoundaryChecks) {
  const GroundSurface flat = square_surface([](double, double) { return 5.0; });
  // One vertex over the limit on a circle well inside the surface, so the count is the sole reason
  // for refusal; after pop_back exactly 2000 points must pass.
  std::vector<Vec2> many(MAX_BOUNDARY_VERTICES + 1);
  for (std::size_t i = 0; i < many.size(); ++i) {
    const double a = 2 * M_PI * double(i) / double(many.size());
    many[i] = {1010 + 5 * std::cos(a), 2010 + 5 * std::sin(a)};
  }
  EXPECT_EQ(surface_area_in_boundary(flat, many).error().text(), "too many boundary vertices (the limit is 2000)");
  many.pop_back();
  EXPECT_TRUE(surface_area_in_boundary(flat, many));
  // Two points are also too few, but the unusable coordinate is reported first.
  EXPECT_EQ(surface_area_in_boundary(flat, std::vector<Vec2>{{0, 0}, {1, NAN}}).error().text(),
            "the boundary has a point that isn't a usable coordinate");
  EXPECT_EQ(surface_area_in_boundary(flat, std::vector<Vec2>{{0, 0}, {1, 1}}).error().text(), "a boundary needs at least 3 points");
  // The empty boundary is unusable as well; the formation level's sentence must win.
  EXPECT_EQ(volume_to_level(flat, std::vector<Vec2>{}, 2e9).error().text(),
            "the formation level isn't a usable number (finite, within ±1e9)");
  auto away = volume_to_level(flat, square(100, 100, 10), 0);
  // No triangle adds to the sum, so covered is exactly 0 and needs no tolerance.
  EXPECT_EQ(away->covered, 0);
  EXPECT_NEAR(away->plan, 100, 1e-9);
}

TEST(SurfaceMeasure, VolumeReport) {
  const CutFill v{100, 100, 25, 0};
  const std::string head = "Boundary,Formation level (m),Plan area (m2),Area on surface (m2),Cut (m3),Fill (m3),Net (m3)\r\n";
  EXPECT_EQ(volume_report_csv(v, 12.5, "Boundary 2A4"), head + "Boundary 2A4,12.500,100.000,100.000,25.000,0.000,25.000\r\n");
  // Ten characters reach just past the comma that ends the name field, here and in the next check.
  EXPECT_EQ(volume_report_csv(v, 12.5, "=SUM(A1)").substr(head.size(), 10), "'=SUM(A1),");
  EXPECT_EQ(volume_report_csv(v, 12.5, "a,\"b\"").substr(head.size(), 10), "\"a,\"\"b\"\"\",");
  // The net volume is −0.0000001, which rounds to zero and must be written without a minus sign.
  // The empty name also checks that no first character is read from it.
  EXPECT_TRUE(volume_report_csv(CutFill{1, 1, 1, 1.0000001}, 0, "").ends_with(",0.000\r\n"));
}

}  // namespace
}  // namespace quodra::survey
