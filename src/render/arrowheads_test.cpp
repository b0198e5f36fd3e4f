// Arrowhead names and shapes.
#include <gtest/gtest.h>

#include "render/arrowheads.h"

namespace quodra::render {
namespace {

TEST(Arrowheads, NamesMapToKinds) {
  struct Case { const char* name; ArrowKind kind; };
  // The first entry spells out Case, which fixes the element type for the bare braces after it.
  for (const Case& c : {Case{"", ArrowKind::ClosedFilled}, {"_CLOSEDBLANK", ArrowKind::ClosedBlank},
                        {"  __Dot ", ArrowKind::Dot}, {"ArchTick", ArrowKind::ArchTick},
                        {"_OPEN90", ArrowKind::Open90}, {"rightangle", ArrowKind::Open90},
                        {"_ORIGIN2", ArrowKind::Origin2}, {"_NONE", ArrowKind::None},
                        {"_DATUMBLANK", ArrowKind::DatumBlank}, {"MyBlock", ArrowKind::ClosedFilled}})
    EXPECT_EQ(arrow_kind_from_name(c.name), c.kind) << c.name;
}

TEST(Arrowheads, Shapes) {
  auto filled = arrowhead_geometry(ArrowKind::ClosedFilled, {0, 0}, {0, 0}, -6);  // zero dir: +x; |size|
  ASSERT_EQ(filled.fill_triangles.size(), 3u);
  // Size -6 counts as 6: the base is 6 behind the tip and its half width is 6 / 6 = 1.
  EXPECT_EQ(filled.fill_triangles[1], (geom::Vec2{-6, 1}));
  auto blank = arrowhead_geometry(ArrowKind::ClosedBlank, {0, 0}, {1, 0}, 6);
  ASSERT_EQ(blank.strokes.size(), 1u);
  EXPECT_EQ(blank.strokes[0].size(), 4u);
  EXPECT_EQ(blank.strokes[0][1], filled.fill_triangles[1]);
  auto right = arrowhead_geometry(ArrowKind::Oblique, {0, 0}, {1, 0}, 2);
  auto left = arrowhead_geometry(ArrowKind::Oblique, {0, 0}, {-1, 0}, 2);
  // Compares the points in order too, so the tick must be the same stroke and not merely the same
  // line.
  EXPECT_EQ(right.strokes, left.strokes);
  EXPECT_GT(right.strokes[0][1].y, 0);
  EXPECT_TRUE(arrowhead_geometry(ArrowKind::None, {0, 0}, {1, 0}, 1).strokes.empty());
  auto dot = arrowhead_geometry(ArrowKind::Dot, {0, 0}, {1, 0}, 1);
  EXPECT_EQ(dot.fill_triangles.size(), 72u);
  // Point 0 is the centre, point 1 the first on the rim, at a quarter of the size.
  EXPECT_NEAR(geom::length(dot.fill_triangles[1]), 0.25, 1e-12);
  auto inf = arrowhead_geometry(ArrowKind::ClosedFilled, {3, 4}, {1, 0}, INFINITY);
  // An infinite size counts as zero, so all three corners fall on the tip instead of turning into
  // NaN.
  for (auto p : inf.fill_triangles) EXPECT_EQ(p, (geom::Vec2{3, 4}));
}

}  // namespace
}  // namespace quodra::render
