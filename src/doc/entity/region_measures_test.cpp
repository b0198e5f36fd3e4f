// Region area, perimeter, extents, loop classification and mass properties.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/entity/region_measures.h"

namespace quodra::doc {
namespace {

constexpr double kEps = 1e-9;  // flattening of straight loops is exact; sums round

HatchLoop square(double x0, double y0, double side, bool outer = true, bool clockwise = false) {
  std::vector<Vec2> p{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  if (clockwise) std::reverse(p.begin(), p.end());
  HatchLoop l;
  for (Vec2 q : p) l.vertices.push_back(PolyVertex{q});
  l.outer = outer;
  return l;
}

TEST(RegionMeasures, SquareInEitherDirection) {
  for (bool cw : {false, true}) {
    SCOPED_TRACE(cw ? "clockwise" : "counter-clockwise");
    const Region r{{square(0, 0, 2, true, cw)}};
    const RegionMassProperties m = region_mass_properties(r);
    EXPECT_NEAR(m.area, 4, kEps);
    EXPECT_NEAR(m.perimeter, 8, kEps);
    EXPECT_NEAR(m.centroid.x, 1, kEps);
    EXPECT_NEAR(m.centroid.y, 1, kEps);
    EXPECT_NEAR(m.moments.first, 16.0 / 3, kEps);
    EXPECT_NEAR(m.moments.second, 16.0 / 3, kEps);
    EXPECT_NEAR(m.product, 4, kEps);
    EXPECT_NEAR(m.centroid_moments.first, 4.0 / 3, kEps);
    EXPECT_NEAR(m.centroid_moments.second, 4.0 / 3, kEps);
    EXPECT_NEAR(m.centroid_product, 0, kEps);
    EXPECT_EQ(m.extents, (geom::Extents{{0, 0}, {2, 2}}));
  }
}

TEST(RegionMeasures, HoleRemovesAreaWhicheverWayItRuns) {
  for (bool cw : {false, true}) {
    const Region r{{square(0, 0, 2), square(0.5, 0.5, 1, false, cw)}};
    const RegionMassProperties m = region_mass_properties(r);
    EXPECT_NEAR(region_area(r), 3, kEps);
    EXPECT_NEAR(m.perimeter, 12, kEps);
    EXPECT_NEAR(m.centroid.x, 1, kEps);
    EXPECT_NEAR(m.centroid.y, 1, kEps);
    EXPECT_NEAR(m.moments.first, 4.25, kEps);
    EXPECT_NEAR(m.moments.second, 4.25, kEps);
    EXPECT_NEAR(m.product, 3, kEps);
  }
}

// Survey coordinates: a unit square five million units out keeps its digits.
TEST(RegionMeasures, FarFromTheOriginKeepsPrecision) {
  const double far = 5e6;
  const RegionMassProperties m = region_mass_properties(Region{{square(far, far, 1)}});
  EXPECT_NEAR(m.centroid.x, far + 0.5, 1e-9);
  EXPECT_NEAR(m.centroid.y, far + 0.5, 1e-9);
  EXPECT_NEAR(m.centroid_moments.first, 1.0 / 12, 1e-12);
  EXPECT_NEAR(m.centroid_product, 0, 1e-12);
  const double c = far + 0.5;
  EXPECT_NEAR(m.moments.first, 1.0 / 12 + c * c, 1e-12 * c * c);
  EXPECT_NEAR(m.product, c * c, 1e-12 * c * c);
}

TEST(RegionMeasures, ArcLoopsMeasureExactlyAndFlattenClosely) {
  const double r = 3;
  HatchLoop circle;
  circle.vertices = {PolyVertex{{r, 0}, 1}, PolyVertex{{-r, 0}, 1}};
  const Region region{{circle}};
  const RegionMassProperties m = region_mass_properties(region);
  EXPECT_NEAR(m.area, std::numbers::pi * r * r, 1e-12);
  EXPECT_NEAR(m.perimeter, 2 * std::numbers::pi * r, 1e-12);
  EXPECT_EQ(m.extents, (geom::Extents{{-r, -r}, {r, r}}));
  // The flattened moments of a disc, π r⁴ / 4, within the flattening error (chords
  // 1e-5 of the size short of the circle, four powers of r).
  const double disc = std::numbers::pi * r * r * r * r / 4;
  EXPECT_NEAR(m.moments.first, disc, 2e-4 * disc);
  EXPECT_NEAR(m.centroid.x, 0, 1e-9);
  const std::vector<std::vector<Vec2>> pts = region_loop_points(region, 0.01);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(geom::length(pts[0].front() - pts[0].back()), 0, 1e-12);
  EXPECT_GT(pts[0].size(), 20u);
  EXPECT_EQ(region_curves(region).size(), 2u);
}

TEST(RegionMeasures, ClassifyLoopsByNesting) {
  Region r{{square(0, 0, 10, false), square(20, 0, 10, false), square(2, 2, 6), square(4, 4, 2, false)}};
  classify_region_loops(r);
  std::vector<bool> outer;
  for (const HatchLoop& l : r.loops) outer.push_back(l.outer);
  EXPECT_EQ(outer, (std::vector<bool>{true, true, false, true}));
  // A loop with no edge to probe counts as outer.
  Region dot{{HatchLoop{{PolyVertex{{1, 1}}}, false, {}, {}}, square(0, 0, 2)}};
  classify_region_loops(dot);
  EXPECT_TRUE(dot.loops[0].outer);
}

TEST(RegionMeasures, EmptyAndDegenerateRegions) {
  const RegionMassProperties m = region_mass_properties(Region{});
  EXPECT_TRUE(m.extents.is_empty());
  EXPECT_EQ(m.area, 0);
  EXPECT_EQ(m.perimeter, 0);
  EXPECT_EQ(m.centroid, (Vec2{0, 0}));
  // A collapsed loop has no area and leaves the centroid at the origin.
  HatchLoop flat;
  flat.vertices = {PolyVertex{{0, 0}}, PolyVertex{{5, 0}}};
  const RegionMassProperties f = region_mass_properties(Region{{flat}});
  EXPECT_EQ(f.area, 0);
  EXPECT_NEAR(f.perimeter, 10, kEps);
  EXPECT_EQ(f.centroid, (Vec2{0, 0}));
  // Non-finite vertices never make the extents NaN.
  HatchLoop bad = square(0, 0, 1);
  bad.vertices[2].p.x = NAN;
  const geom::Extents e = region_extents(Region{{bad}});
  EXPECT_FALSE(std::isnan(e.min.x) || std::isnan(e.max.x));
}

}  // namespace
}  // namespace quodra::doc
