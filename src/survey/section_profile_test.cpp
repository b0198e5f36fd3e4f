#include "survey/section_profile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra::survey {
namespace {

using geom::Vec2;

// An L-shaped surface of three unit-ten squares (a notch at the top right), level = x + y.
GroundSurface ell_surface() {
  auto c = [](double x, double y) { return geom::Vec3{x, y, x + y}; };
  std::vector<SurfaceTriangle> t;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}}) {
    t.push_back({c(x, y), c(x + 10, y), c(x + 10, y + 10)});
    t.push_back({c(x, y), c(x + 10, y + 10), c(x, y + 10)});
  }
  return *ground_surface_from_triangles(t);
}

TEST(SectionProfile, AcrossTheGround) {
  const GroundSurface s = ell_surface();
  // Along y = 5 from x = -5 to 25: on the ground from 0 to 20, chainage offset by 5.
  auto p = long_section_profile(s, std::vector<Vec2>{{-5, 5}, {25, 5}});
  ASSERT_TRUE(p);
  ASSERT_EQ(p->size(), 1u);
  EXPECT_NEAR(p->front().front().first, 5, 1e-9);
  EXPECT_NEAR(p->front().front().second, 5, 1e-9);
  EXPECT_NEAR(p->front().back().first, 25, 1e-9);
  EXPECT_NEAR(p->front().back().second, 25, 1e-9);
  for (auto [ch, level] : p->front()) EXPECT_NEAR(level, ch - 5 + 5, 1e-9);

  // Across the notch at y = 15: ground from x 0 to 10, none beyond.
  auto notch = long_section_profile(s, std::vector<Vec2>{{0, 15}, {20, 15}});
  ASSERT_EQ(notch->size(), 1u);
  EXPECT_NEAR(notch->front().back().first, 10, 1e-9);
  // Leaving and coming back: the diagonal through the notch corner region.
  auto twice = long_section_profile(s, std::vector<Vec2>{{5, 15}, {15, 15}, {15, 5}, {-5, 5}});
  EXPECT_EQ(twice->size(), 2u);
}

TEST(SectionProfile, DegenerateAndRefusedPaths) {
  const GroundSurface s = ell_surface();
  for (const std::vector<Vec2>& path : {std::vector<Vec2>{}, {{5, 5}}, {{5, 5}, {5, 5}}, {{100, 100}, {200, 100}}})
    EXPECT_TRUE(long_section_profile(s, path)->empty()) << path.size();
  // Touching the surface at one corner only.
  EXPECT_TRUE(long_section_profile(s, std::vector<Vec2>{{30, -10}, {20, 0}, {30, 10}})->empty());
  std::vector<Vec2> many(MAX_PATH_VERTICES + 1, Vec2{1, 1});
  EXPECT_EQ(long_section_profile(s, many).error().text(), "too many vertices in a path (the limit is 10000)");
  many.pop_back();
  EXPECT_TRUE(long_section_profile(s, many));
  EXPECT_TRUE(long_section_profile(s, std::vector<Vec2>{{1e9, 0}, {0, 0}}));
  EXPECT_EQ(long_section_profile(s, std::vector<Vec2>{{1.0000001e9, 0}, {0, 0}}).error().text(),
            "the path has a point that isn't a usable coordinate");
}

TEST(SectionProfile, Formats) {
  struct Case {
    double v;
    const char* chainage;
  };
  for (const Case& c : {Case{0, "0+000.000"}, Case{20, "0+020.000"}, Case{1234.5678, "1+234.568"}, Case{-5, "-0+005.000"},
                        Case{12345678.9, "12345+678.900"}, Case{2e9, "1000000+000.000"}, Case{-0.0004, "0+000.000"},
                        Case{NAN, "-"}})
    EXPECT_EQ(format_chainage(c.v), c.chainage) << c.v;
  EXPECT_EQ(format_level(-0.0004), "0.000");
  EXPECT_EQ(format_level(-1.25), "-1.250");
}

}  // namespace
}  // namespace quodra::survey
