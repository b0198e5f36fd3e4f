/*
 * Tests the ground surface code from scattered points through to level queries. The first tests
 * triangulate points and check corner order, merging, refusals and hull coverage. The later ones
 * build an indexed surface straight from triangles, or take profile runs, and read levels back.
 * Refusals are compared by their exact message, so a reworded error or a changed limit breaks
 * these tests.
 */
#include "survey/ground_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace quodra::survey {
namespace {

using geom::Vec3;

// A failed build records a test failure and hands back an empty triangulation, so the caller
// carries on with no triangles.
SurfaceTriangulation build(std::vector<Vec3> points, std::optional<double> limit = std::nullopt) {
  auto r = build_ground_surface(points, limit);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? *r : SurfaceTriangulation{};
}

// An unexpected success gives an empty string, so the caller's comparison with the message fails
// as well.
std::string build_error(std::vector<Vec3> points, std::optional<double> limit = std::nullopt) {
  auto r = build_ground_surface(points, limit);
  EXPECT_FALSE(r);
  return r ? "" : r.error().text();
}

// Twice the signed plan area, with levels ignored: positive when a, b, c run counter-clockwise.
// Corners (0, 0), (10, 0), (0, 10) give 10 * 10 - 0 = 100.
double plan_cross(const SurfaceTriangle& t) { return (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x); }

TEST(GroundSurface, ThreePointsGiveOneCounterClockwiseTriangle) {
  const auto t = build({{0, 0, 10}, {10, 0, 11}, {0, 10, 12}});
  ASSERT_EQ(t.triangles.size(), 1u);
  EXPECT_GT(plan_cross(t.triangles[0]), 0);
  EXPECT_EQ(t.distinct, 3u);
  EXPECT_EQ(t.used, (std::vector<bool>{true, true, true}));
}

TEST(GroundSurface, NearbyPointsMerge) {
  struct Case {
    Vec3 fourth;
    std::uint64_t merged, conflicting;
  };
  // A level 0.0005 off merges quietly, while one 0.5 off still merges but counts as conflicting.
  for (const Case& c : {Case{{0.0005, 0, 10.0005}, 1, 0}, Case{{0.0005, 0, 10.5}, 1, 1}, Case{{0.0011, 0, 10}, 0, 0},
                        // In the neighbouring merge cell, still within the distance.
                        Case{{-0.0004, -0.0004, 10}, 1, 0}}) {
    const auto t = build({{0, 0, 10}, {10, 0, 11}, {0, 10, 12}, c.fourth});
    EXPECT_EQ(t.merged, c.merged) << c.fourth.x;
    EXPECT_EQ(t.conflicting, c.conflicting) << c.fourth.x;
    // A merged point keeps its place in the flags but is marked unused.
    EXPECT_EQ(t.used[3], c.merged == 0) << c.fourth.x;
  }
  // The first point at a position gives the level.
  const auto t = build({{0, 0, 10}, {0, 0, 99}, {10, 0, 11}, {0, 10, 12}});
  // The order of the corners isn't fixed by the test, so it searches for the one at the origin.
  for (const Vec3* p : {&t.triangles[0].a, &t.triangles[0].b, &t.triangles[0].c}) {
    if (p->x == 0 && p->y == 0) {
      EXPECT_EQ(p->z, 10);
    }
  }
}

TEST(GroundSurface, RefusalsAndCounts) {
  // The last point leaves the line only in level, so being on one line is judged in plan.
  EXPECT_EQ(build_error({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 1}}), "the points all lie on one line");
  EXPECT_EQ(build_error({{0, 0, 0}, {1, 1, 1}, {0, 0, 5}}), "a ground surface needs at least 3 points at different positions");
  for (double bad : {0.0, -1.0, double(INFINITY), double(NAN)})
    EXPECT_EQ(build_error({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, bad), "the longest triangle edge must be a positive length");
  // The sides are 3, 4 and 5, so a limit of 4.9 drops the only triangle.
  EXPECT_EQ(build_error({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, 4.9), "every triangle has an edge longer than the limit");
  EXPECT_EQ(build({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, 5.0).triangles.size(), 1u);  // an edge as long as the limit

  // The NaN level and the 2e9 easting are unusable, yet the flags still follow the input
  // positions.
  const auto t = build({{0, 0, 0}, {1, 0, NAN}, {2e9, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(t.unusable, 2u);
  EXPECT_EQ(t.used, (std::vector<bool>{true, false, false, true, true}));

  std::vector<Vec3> grid;
  for (int i = 0; i < 225; ++i)
    for (int j = 0; j < 223; ++j) grid.push_back({double(i), double(j), 0});
  // 225 * 223 gives 50175 points, so this only cuts the grid and adds no default points that would
  // merge.
  grid.resize(MAX_DISTINCT_POINTS);
  EXPECT_TRUE(build_ground_surface(grid, std::nullopt));
  grid.push_back({-5, -5, 0});
  grid.push_back({0, 0, 0});  // would merge, but the distinct point before it is one too many
  EXPECT_EQ(build_error(grid), "too many distinct points in one ground surface (the limit is 50000)");
}

TEST(GroundSurface, TrianglesCoverTheHullOfScatteredPoints) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<Vec3> points;
  for (int i = 0; i < 2000; ++i) points.push_back({500000 + u(rng), 6000000 + u(rng), u(rng)});
  // The four corners pin the hull to a 100 by 100 square, which fixes both the area and the hull
  // count below.
  points.push_back({500000, 6000000, 0});
  points.push_back({500100, 6000000, 0});
  points.push_back({500100, 6000100, 0});
  points.push_back({500000, 6000100, 0});
  const auto t = build(points);
  double area = 0;
  for (const SurfaceTriangle& tr : t.triangles) {
    // With each triangle positive, no negative area can hide an overlap in the sum.
    ASSERT_GT(plan_cross(tr), 0);
    area += plan_cross(tr) / 2;
  }
  EXPECT_NEAR(area, 10000, 1e-6);
  // Counts from the distinct points, as scattered ones could merge; if none do, 2 * 2004 - 6 =
  // 4002.
  EXPECT_EQ(t.triangles.size(), 2 * t.distinct - 4 - 2);  // 2n - h - 2 with a hull of 4
}

TEST(GroundSurface, IndexedSurfaceFromFaces) {
  // One clockwise triangle comes back counter-clockwise; unusable ones are left out.
  const SurfaceTriangle cw{{100, 100, 1}, {100, 110, 2}, {110, 100, 3}};
  // The second triangle has a coordinate out of range and the third has no plan area.
  const std::vector<SurfaceTriangle> tris = {cw, {{0, 0, 0}, {2e9, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}};
  auto s = ground_surface_from_triangles(tris);
  ASSERT_TRUE(s) << s.error().text();
  ASSERT_EQ(s->triangles.size(), 1u);
  EXPECT_GT(plan_cross(s->triangles[0]), 0);
  EXPECT_EQ(s->origin, (geom::Vec2{100, 100}));
  EXPECT_EQ(s->min_level, 1);
  EXPECT_EQ(s->max_level, 3);
  EXPECT_EQ(s->median_triangle_size, 10);
  // Skipping the first triangle leaves just the two unusable ones.
  EXPECT_EQ(ground_surface_from_triangles(std::span(tris).subspan(1)).error().text(), "the surface has no usable triangles");
  std::vector<SurfaceTriangle> many(MAX_SURFACE_TRIANGLES + 1, cw);
  EXPECT_EQ(ground_surface_from_triangles(many).error().text(),
            "too many triangles in one ground surface (the limit is 200000)");
}

TEST(GroundSurface, LevelAtAPoint) {
  // Two triangles of one plane z = 1 + x + 2y over the unit square at (1000, 2000).
  auto z = [](double x, double y) { return 1 + x + 2 * y; };
  const std::vector<SurfaceTriangle> tris = {{{1000, 2000, z(0, 0)}, {1001, 2000, z(1, 0)}, {1001, 2001, z(1, 1)}},
                                             {{1000, 2000, z(0, 0)}, {1001, 2001, z(1, 1)}, {1000, 2001, z(0, 1)}}};
  auto s = ground_surface_from_triangles(tris);
  ASSERT_TRUE(s);
  // Queries are offsets from the surface's origin, here (1000, 2000), not full coordinates.
  EXPECT_EQ(surface_level_at(*s, 1, 0), z(1, 0));
  EXPECT_NEAR(*surface_level_at(*s, 0.5, 0.5), z(0.5, 0.5), 1e-12);  // on the shared edge
  EXPECT_NEAR(*surface_level_at(*s, 0.25, 0.75), z(0.25, 0.75), 1e-12);
  EXPECT_NEAR(*surface_level_at(*s, 1, 1), z(1, 1), 1e-12);
  EXPECT_EQ(surface_level_at(*s, 1.001, 0.5), std::nullopt);
  EXPECT_EQ(surface_level_at(*s, -0.001, 0.5), std::nullopt);
}

TEST(GroundSurface, LevelAtAChainage) {
  // Covers an empty run, a step at 15 from level 2 to 7, and a gap between 20 and 30.
  const std::vector<ProfileRun> runs = {{}, {{10, 1}, {15, 2}, {15, 7}, {20, 3}}, {{30, 5}, {40, 6}}};
  struct Case {
    double chainage;
    std::optional<double> level;
  };
  // A chainage 5e-7 past an end takes the end level, but 1e-5 past gives none. At the step the
  // first level counts, and beyond it 17.5 lies halfway from 7 to 3, giving 5.
  for (const Case& c : {Case{9.9999995, 1}, Case{9.99999, {}}, Case{12.5, 1.5}, Case{15, 2}, Case{17.5, 5},
                        Case{20.0000005, 3}, Case{25, {}}, Case{35, 5.5}, Case{NAN, {}}})
    EXPECT_EQ(profile_level_at(runs, c.chainage), c.level) << c.chainage;
  EXPECT_EQ(profile_level_at({}, 1), std::nullopt);
}

}  // namespace
}  // namespace quodra::survey
