// Array transforms, rectangle outlines, exploded segments, the ellipse and circle snap
// geometry and the trim records built from lists.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/curves/geometry_conversions.h"
#include "engine/snap/curve_eval.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using testing::expect_near;

TEST(GeometryConversions, ArrayItemsBecomeTransforms) {
  // A row of three at spacing 10: the source itself gives nothing, and a second level
  // is not drawn in the plane.
  const std::vector<ArrayItem> row{{{0, 0}, 0, 0, 0, 0}, {{10, 0}, 0, 0, 1, 0}, {{20, 0}, 0, 0, 2, 0},
                                   {{0, 0}, 0, 0, 1, 1}};
  const auto moves = array_item_transforms(row, {5, 5});
  // Four items give two transforms: the first is the source and the last is on level 1.
  ASSERT_EQ(moves.size(), 2u);
  expect_near(moves[0].apply({0, 0}), {10, 0});
  expect_near(moves[1].apply({0, 0}), {20, 0});

  // Row 1 keeps the item from being skipped as the source, and the zero offset leaves the rotation
  // alone to be checked.
  const std::vector<ArrayItem> turned{{{0, 0}, geom::kPi / 2, 1, 0, 0}};
  const auto t = array_item_transforms(turned, {1, 0});
  ASSERT_EQ(t.size(), 1u);
  expect_near(t[0].apply({2, 0}), {1, 1});
  expect_near(t[0].apply({1, 0}), {1, 0});  // the base point stays put
}

TEST(GeometryConversions, RecordsFromGeometry) {
  // Opposite corners only; the other two, (2, 0) and (0, 1), are mixed from their coordinates.
  const std::vector<std::pair<Vec2, Vec2>> corners{{{0, 0}, {2, 1}}};
  const doc::LwPolyline r = rectangle_outlines(corners).at(0);
  EXPECT_TRUE(r.closed);
  ASSERT_EQ(r.vertices.size(), 4u);
  const Vec2 expected[] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(r.vertices[i].p, expected[i]);

  doc::LwPolyline wide;
  wide.const_width = 2;
  wide.elevation = 3;
  // The second run is a single closed vertex, which must be passed on as it is rather than dropped
  // or opened.
  const std::vector<std::pair<std::vector<geom::PolyVertex>, bool>> runs{{{{{0, 0}}, {{1, 0}}}, false}, {{{{5, 5}}}, true}};
  const auto pieces = polyline_pieces(runs, wide);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].vertices.size(), 1u);
  EXPECT_TRUE(pieces[1].closed);
  EXPECT_EQ(pieces[0].const_width, 2);
  EXPECT_EQ(pieces[0].elevation, 3);
}

TEST(GeometryConversions, EllipseArcAndCircleGuides) {
  // Equal start and end parameters stand for the whole ellipse, so both directions find a point.
  const geom::EllipseGeom whole{{0, 0}, {2, 0}, 0.5, 1.0, 1.0};
  const std::vector<Vec2> dirs{{1, 1}, {-1, 0}};
  for (const auto& p : ellipse_arc_points_at(dirs, whole)) EXPECT_TRUE(p.has_value());
  const geom::EllipseGeom quarter{{0, 0}, {2, 0}, 0.5, 0.0, geom::kPi / 2};
  const auto on = ellipse_arc_points_at(dirs, quarter);
  ASSERT_TRUE(on[0].has_value());
  // The angle of (1, 1) is used as the ellipse parameter π/4, giving about (1.414, 0.707). The ray
  // along (1, 1) would meet the ellipse elsewhere, near (0.894, 0.894).
  expect_near(*on[0], {2 * std::cos(geom::kPi / 4), 0.5 * 2 * std::sin(geom::kPi / 4)});
  // Direction (-1, 0) has parameter π, outside the quarter from 0 to π/2.
  EXPECT_FALSE(on[1].has_value());

  // The first point is the centre itself, so both its guides shrink to that point; the second has
  // the direction (1, 0) and reaches 2 to either side.
  const std::vector<Vec2> points{{0, 0}, {3, 0}};
  const auto guides = tangent_guides(points, {0, 0}, 2);
  EXPECT_EQ(guides[0].first.end, (Vec2{0, 0}));
  EXPECT_EQ(guides[0].second.end, (Vec2{0, 0}));
  EXPECT_EQ(guides[1].first.end, (Vec2{2, 0}));
  EXPECT_EQ(guides[1].second.end, (Vec2{-2, 0}));
}

TEST(GeometryConversions, TrimRecords) {
  // The direction has length 0.5, so parameters 3 and 4 lie 1.5 and 2 above the origin (1, 1), at
  // y = 2.5 and 3.
  const std::vector<std::pair<double, double>> kept{{0, 2}, {3, 4}};
  EXPECT_EQ(line_pieces(kept, {1, 1}, {0, 0.5}, 2),
            (std::vector<LinePiece>{{{1, 1}, 2, {1, 2}}, {{1, 2.5}, 2, {1, 3}}}));
}

}  // namespace
}  // namespace quodra::engine
