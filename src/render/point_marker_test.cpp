// Point marker shapes by PDMODE.
#include "render/point_marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quodra::render {
namespace {

using geom::Vec2;

TEST(PointMarker, ShapesBitsAndOrder) {
  struct Case { std::int64_t mode; bool dot; std::vector<std::size_t> sizes; };  // point counts of the polylines
  const Case cases[] = {
      {0, true, {}}, {1, false, {}}, {2, false, {2, 2}}, {3, false, {2, 2}}, {4, false, {2}}, {5, true, {}},
      {31, true, {}}, {64, true, {5}}, {65, false, {5}}, {130, false, {2, 2}},  // bits above 64 are ignored
  };
  for (const Case& c : cases) {
    PointMarker m = point_marker_geometry(c.mode, 2, 0, 0, 0, 0.01);
    EXPECT_EQ(m.dot, c.dot) << c.mode;
    ASSERT_EQ(m.polylines.size(), c.sizes.size()) << c.mode;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(m.polylines[i].size(), c.sizes[i]) << c.mode;
  }
  // Plus and circle: horizontal line, vertical line, then the circle of radius size / 2.
  PointMarker pc = point_marker_geometry(34, 4, 10, 20, 0, 0.01);
  ASSERT_EQ(pc.polylines.size(), 3u);
  EXPECT_EQ(pc.polylines[0], (std::vector<Vec2>{{8, 20}, {12, 20}}));
  EXPECT_EQ(pc.polylines[1], (std::vector<Vec2>{{10, 18}, {10, 22}}));
  for (Vec2 p : pc.polylines[2]) EXPECT_NEAR(geom::length(p - Vec2{10, 20}), 2, 1e-12);
  // Cross or tick, then circle, then square.
  PointMarker cross = point_marker_geometry(99, 2, 0, 0, 0, 0.01);
  ASSERT_EQ(cross.polylines.size(), 4u);
  EXPECT_EQ(cross.polylines[0], (std::vector<Vec2>{{-1, -1}, {1, 1}}));
  EXPECT_EQ(cross.polylines[1], (std::vector<Vec2>{{-1, 1}, {1, -1}}));
  EXPECT_EQ(cross.polylines[3], (std::vector<Vec2>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}));
  PointMarker tick = point_marker_geometry(100, 2, 0, 0, 0, 0.01);
  ASSERT_EQ(tick.polylines.size(), 3u);
  EXPECT_EQ(tick.polylines[0], (std::vector<Vec2>{{0, 0}, {0, 1}}));
}

TEST(PointMarker, SizesAnglesAndTolerance) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double size : {0.0, -3.0, inf, std::nan("")})
    for (std::int64_t mode : {0, 1, 2, 34, 65}) {
      PointMarker m = point_marker_geometry(mode, size, 0, 0, 0, 0.01);
      EXPECT_TRUE(m.polylines.empty()) << size << " " << mode;
      EXPECT_EQ(m.dot, (mode & 31) != 1) << size << " " << mode;
    }
  // A quarter turn makes the plus's first line vertical.
  PointMarker turned = point_marker_geometry(2, 2, 5, 5, M_PI / 2, 0.01);
  EXPECT_NEAR(turned.polylines[0][0].x, 5, 1e-12);
  EXPECT_NEAR(turned.polylines[0][0].y, 4, 1e-12);
  EXPECT_NEAR(turned.polylines[0][1].y, 6, 1e-12);
  // A non-finite angle counts as 0.
  EXPECT_EQ(point_marker_geometry(2, 2, 0, 0, inf, 0.01).polylines[0], (std::vector<Vec2>{{-1, 0}, {1, 0}}));
  // A zero tolerance still flattens the circle, finely but boundedly.
  PointMarker fine = point_marker_geometry(32, 2, 0, 0, 0, 0);
  ASSERT_EQ(fine.polylines.size(), 1u);
  EXPECT_GT(fine.polylines[0].size(), 64u);
  EXPECT_LE(fine.polylines[0].size(), 4097u);
  EXPECT_LT(fine.polylines[0].size(), point_marker_geometry(32, 2, 0, 0, 0, 1e-7).polylines[0].size() + 1);
}

}  // namespace
}  // namespace quodra::render
