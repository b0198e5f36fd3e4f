// Plot-style ends, joins and patterns applied to finished lists.
#include <gtest/gtest.h>

#include <cmath>

#include "render/stroke_styles.h"

namespace quodra::render {
namespace {

DisplayList stroke(std::vector<Vec2> pts, float width, PendingStrokeStyle st) {
  DisplayList l;
  DisplayPrimitive p;
  p.kind = PrimitiveKind::Stroke;
  p.width = width;
  p.count = static_cast<std::uint32_t>(pts.size());
  l.vertices.assign(pts.begin(), pts.end());
  l.primitives.push_back(p);
  l.pending_styles.push_back(st);
  return l;
}

double signed_area(const std::vector<Vec2>& t) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += geom::cross(t[i + 1] - t[i], t[i + 2] - t[i]) / 2;
  return a;
}

TEST(StrokeStyles, WidthThresholdAndScale) {
  auto thin = stroke({{0, 0}, {10, 0}}, 0.25f, {2, 0, 0});
  apply_stroke_styles(thin, 1.0);
  EXPECT_EQ(thin.primitives[0].kind, PrimitiveKind::Stroke);
  auto wide = stroke({{0, 0}, {10, 0}}, 0.26f, {2, 0, 0});
  apply_stroke_styles(wide, 1.0);
  EXPECT_EQ(wide.primitives[0].kind, PrimitiveKind::Fill);
  EXPECT_TRUE(wide.pending_styles.empty());
  auto unscaled = stroke({{0, 0}, {10, 0}}, 1.0f, {2, 0, 0});
  apply_stroke_styles(unscaled, 0.0);
  EXPECT_EQ(unscaled.primitives[0].kind, PrimitiveKind::Stroke);
  EXPECT_TRUE(unscaled.pending_styles.empty());
}

TEST(StrokeStyles, OutlineShapes) {
  const Vec2 dot[1] = {{0, 0}};
  EXPECT_EQ(stroke_outline(dot, 1, 3, 0).size(), 24u * 3);  // a full disc
  EXPECT_TRUE(stroke_outline(dot, 1, 1, 0).empty());         // butt: nothing
  // Square ends add h at both ends: 12 x 2 in all.
  const Vec2 line[2] = {{0, 0}, {10, 0}};
  EXPECT_NEAR(signed_area(stroke_outline(line, 1, 2, 0)), 24, 1e-9);
  // Drawn in either direction, round ends give half discs beyond both ends.
  const Vec2 back[2] = {{10, 0}, {0, 0}};
  auto a = stroke_outline(line, 1, 3, 0), b = stroke_outline(back, 1, 3, 0);
  EXPECT_NEAR(signed_area(a), 20 + geom::kPi, 0.05);
  EXPECT_NEAR(signed_area(b), signed_area(a), 1e-9);
  // A closed square with bevel joins: four sides, four joins, no caps.
  const Vec2 sq[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_EQ(stroke_outline(sq, 1, 3, 2).size(), (4 * 2 + 4) * 3u);
  // A 10-degree corner exceeds the miter ratio and falls back to a bevel (one
  // triangle); a right angle keeps its miter (two).
  const double a10 = 170.0 * geom::kPi / 180.0;
  const Vec2 sharp[3] = {{0, 0}, {10, 0}, {10 + 10 * std::cos(a10), 10 * std::sin(a10)}};
  EXPECT_EQ(stroke_outline(sharp, 1, 1, 1).size(), (2 * 2 + 1) * 3u);
  const Vec2 right[3] = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(stroke_outline(right, 1, 1, 1).size(), (2 * 2 + 2) * 3u);
}

TEST(StrokeStyles, CrosshatchAndBudget) {
  const Vec2 sq[6] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  std::uint64_t budget = kPatternCellBudget;
  auto cross = pattern_fill(sq, 3, 1.0, budget);
  ASSERT_TRUE(cross);
  // Bands 0.2 wide every unit in both directions: 2 x 10 x 0.2 x 10.
  EXPECT_NEAR(signed_area(*cross), 40, 1e-6);
  std::uint64_t tiny = 10;
  EXPECT_FALSE(pattern_fill(sq, 3, 1.0, tiny));
}

}  // namespace
}  // namespace quodra::render
