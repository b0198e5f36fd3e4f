#include "ui/icons/command_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/icons/testing/recording_painter.h"
#include "ui/look/theme.h"

namespace quodra::ui {
namespace {

// The entries icons read, at the forest theme's values; the rest stay black.
const Palette& forest() {
  static const Palette p = [] {
    Palette q{};
    q[8] = {0x1f, 0x25, 0x22, 255};
    q[23] = {0xc3, 0xca, 0xc6, 255};
    q[24] = {0x6f, 0xa5, 0x87, 255};
    q[25] = {0xf0, 0x7a, 0x3a, 255};
    return q;
  }();
  return p;
}

std::vector<RecordedShape> paint(std::uint16_t id, IconRect rect = {0, 0, 24, 24}, bool disabled = false) {
  RecordingPainter p;
  paint_command_icon(p, rect, id, disabled, forest());
  return std::move(p.shapes);
}

// Strips what the disabled look may change.
std::vector<RecordedShape> without_colours(std::vector<RecordedShape> shapes) {
  for (RecordedShape& s : shapes) s.colour = {};
  return shapes;
}

bool has_colour(const std::vector<RecordedShape>& shapes, Rgba c) {
  for (const RecordedShape& s : shapes)
    if (s.colour == c) return true;
  return false;
}

// The grid's room beyond the rectangle that a picture may take: only the small layer
// stack's snowflake reaches above it.
float allowed_overhang(int id) { return id == 267 ? 0.6f : 0.01f; }

TEST(CommandIcon, EveryIdDrawsInsideItsRectangle) {
  const IconRect rect{10, 20, 58, 68};  // 2 points a unit
  for (int id = 0; id <= kLastCommandIcon; ++id) {
    const std::vector<RecordedShape> shapes = paint(static_cast<std::uint16_t>(id), rect);
    EXPECT_FALSE(shapes.empty()) << id;
    const float slack = allowed_overhang(id) * 2;
    auto inside = [&](IconPoint q, float r) {
      return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(r) && q.x - r >= rect.min_x - slack &&
             q.x + r <= rect.max_x + slack && q.y - r >= rect.min_y - slack && q.y + r <= rect.max_y + slack;
    };
    for (const RecordedShape& s : shapes) {
      EXPECT_TRUE(std::isfinite(s.width) && std::isfinite(s.size)) << id;
      const float r = s.kind == RecordedShape::Kind::Circle || s.kind == RecordedShape::Kind::Disc ? s.radius : 0;
      for (const IconPoint q : s.points) EXPECT_TRUE(inside(q, r)) << "icon " << id << " at " << q.x << ", " << q.y;
    }
  }
}

TEST(CommandIcon, IdsPastTheCatalogueDrawNothing) {
  for (const int id : {kLastCommandIcon + 1, 400, 65535}) EXPECT_TRUE(paint(static_cast<std::uint16_t>(id)).empty());
}

TEST(CommandIcon, KeepsNoStateBetweenCalls) {
  RecordingPainter p;
  for (const std::uint16_t id : {62, 176, 266, 88})
    for (int k = 0; k < 2; ++k) paint_command_icon(p, {0, 0, 32, 32}, id, false, forest());
  std::size_t half = 0;
  for (const std::uint16_t id : {62, 176, 266, 88}) half += paint(id, {0, 0, 32, 32}).size() * 2;
  ASSERT_EQ(p.shapes.size(), half);
  EXPECT_EQ(paint(62), paint(62));
}

TEST(CommandIcon, DisabledChangesColoursNotShapes) {
  for (int id = 0; id <= kLastCommandIcon; ++id) {
    const auto on = paint(static_cast<std::uint16_t>(id));
    const auto off = paint(static_cast<std::uint16_t>(id), {0, 0, 24, 24}, true);
    EXPECT_EQ(without_colours(on), without_colours(off)) << id;
    EXPECT_NE(on, off) << id;
  }
  // The lit bulb fades to the premultiplied tint of its yellow; the lock icon of the
  // layers panel keeps its padlock at full strength.
  EXPECT_TRUE(has_colour(paint(88, {0, 0, 24, 24}, true), Rgba{98, 83, 24, 102}));
  EXPECT_TRUE(has_colour(paint(84, {0, 0, 24, 24}, true), Rgba{0xe6, 0xb4, 0x3c, 255}));
  // A composed icon fades all of itself: nothing of the polyline or the pencil stays bright.
  for (const RecordedShape& s : paint(176, {0, 0, 24, 24}, true)) EXPECT_LE(s.colour.a, 102);
}

TEST(CommandIcon, StrokeWidthFollowsTheIconSize) {
  struct Case { float size, width; };
  for (const Case k : {Case{16, 1.0f}, Case{24, 1.5f}, Case{40, 1.6f}}) {
    const auto shapes = paint(22, {0, 0, k.size, k.size});
    EXPECT_FLOAT_EQ(shapes.front().width, k.width) << k.size;
  }
  // Only the width sets the scale: a wide, short rectangle draws below its bottom edge.
  const auto wide = paint(0, {0, 0, 32, 16});
  EXPECT_NEAR(wide.front().points[2].y, 7 * 32.0f / 24, 1e-4f);
  EXPECT_NEAR(wide.front().points[3].y, 21 * 32.0f / 24, 1e-4f);
}

TEST(CommandIcon, ComposedIconsStartWithTheirBase) {
  struct Case { std::uint16_t id, base; };
  for (const Case k : {Case{166, 62}, {176, 23}, {177, 29}, {213, 62}, {225, 72}, {226, 40}, {252, 6}}) {
    const auto base = paint(k.base);
    auto composed = paint(k.id);
    ASSERT_GT(composed.size(), base.size()) << k.id;
    composed.resize(base.size());
    EXPECT_EQ(composed, base) << k.id;
  }
}

TEST(CommandIcon, LayerStatesPaintTheirSymbolSmallAboveTheStack) {
  // The padlock of 268 is icon 90 in the 20-unit square from grid point (6, -3): its body
  // (6, 11) lands at 11, 6.167 of a 24-point icon, and its shackle is stroked at the
  // sub-rectangle's 1.25 points, as every stroke of an icon takes the standard width.
  const auto shapes = paint(268);
  const auto body = std::find_if(shapes.begin(), shapes.end(), [](const RecordedShape& s) {
    return s.kind == RecordedShape::Kind::Rect;
  });
  ASSERT_NE(body, shapes.end());
  EXPECT_NEAR(body->points[0].x, 11, 1e-4f);
  EXPECT_NEAR(body->points[0].y, -3 + 11 * 20.0f / 24, 1e-4f);
  EXPECT_NEAR(body->points[1].x, 21, 1e-4f);
  EXPECT_FLOAT_EQ(std::next(body)->width, 1.25f);
}

TEST(CommandIcon, LayerToolBadgesUseTheBadgeGrid) {
  // The stack is four fills and two outlines; the badge follows.
  constexpr std::size_t kStack = 6;
  const auto shapes_of = [](std::uint16_t id, Palette palette, float stroke_width = -1, bool disabled = false) {
    RecordingPainter p;
    if (stroke_width < 0) {
      paint_command_icon(p, {0, 0, 24, 24}, id, disabled, palette);
      return std::vector<RecordedShape>(p.shapes.begin() + kStack, p.shapes.end());
    }
    IconCanvas c{&p, {0, 0, 24, 24}, stroke_width, palette[23], palette[24], palette[25], palette[8], disabled};
    draw_command_icon(c, id);
    return std::vector<RecordedShape>(p.shapes.begin() + kStack, p.shapes.end());
  };
  // The snowflake: 15 segments in the stroke colour; the first V's arms meet on the axis 3.6 badge
  // units below its top end, and the axis turned by 60 degrees ends at badge (19.7942, 7.5).
  const auto flake = shapes_of(267, forest());
  ASSERT_EQ(flake.size(), 15u);
  for (const RecordedShape& s : flake) EXPECT_EQ(s.points.size(), 2u);
  for (const RecordedShape& s : flake) EXPECT_EQ(s.colour, forest()[23]);
  EXPECT_NEAR(flake[1].points[1].y, -3 + 6.6f * 20 / 24, 1e-4f);
  EXPECT_NEAR(flake[5].points[0].x, 6 + 19.7942f * 20 / 24, 1e-3f);
  EXPECT_NEAR(flake[5].points[0].y, -3 + 7.5f * 20 / 24, 1e-3f);
  // The check mark: the darker green under light strokes, the lighter one under dark.
  struct Case { std::uint8_t ink_red; bool disabled; Rgba green; };
  for (const Case k : {Case{0x7f, false, {31, 147, 60, 255}}, {0x80, false, {111, 224, 111, 255}},
                       {0xc3, true, {44, 90, 44, 102}}}) {
    Palette p = forest();
    p[23].r = k.ink_red;
    const auto check = shapes_of(269, p, -1, k.disabled);
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].colour, k.green) << int(k.ink_red);
    EXPECT_FLOAT_EQ(check[0].width, 1.5f * 1.5f);
  }
  // Without a stroke width the check and the arc go; the arrowhead stays.
  EXPECT_TRUE(shapes_of(269, forest(), 0).empty());
  const auto arrow = shapes_of(270, forest(), 0);
  ASSERT_EQ(arrow.size(), 1u);
  EXPECT_EQ(arrow[0].kind, RecordedShape::Kind::Fill);
  EXPECT_EQ(arrow[0].colour, forest()[23]);
  const auto arc = shapes_of(270, forest());
  ASSERT_EQ(arc.size(), 2u);
  EXPECT_EQ(arc[0].points.size(), 23u);
  EXPECT_EQ(arc[0].colour, forest()[23]);
}

TEST(CommandIcon, ArcMethodsMarkTheirFirstGivenPointLarger) {
  struct Case { std::uint16_t id; std::size_t discs; float first_x; };
  for (const Case k : {Case{273, 3, 20.863f}, {279, 3, 12}, {281, 2, 12}, {282, 1, 20.863f}}) {
    std::vector<RecordedShape> discs;
    for (const RecordedShape& s : paint(k.id))
      if (s.kind == RecordedShape::Kind::Disc) discs.push_back(s);
    ASSERT_EQ(discs.size(), k.discs) << k.id;
    EXPECT_FLOAT_EQ(discs[0].radius, 2) << k.id;
    EXPECT_EQ(discs[0].colour, forest()[25]) << k.id;
    EXPECT_NEAR(discs[0].points[0].x, k.first_x, 1e-3f) << k.id;
    for (std::size_t i = 1; i < discs.size(); ++i) EXPECT_EQ(discs[i].colour, forest()[23]) << k.id;
  }
}

TEST(CommandIcon, TheSpacingMarkBetweenTwoDimensionsIsInTheAccent) {
  const std::vector<RecordedShape> shapes = paint(211);
  ASSERT_FALSE(shapes.empty());
  EXPECT_EQ(shapes.back().colour, forest()[24]);
  EXPECT_FALSE(has_colour(shapes, forest()[25]));
}

}  // namespace
}  // namespace quodra::ui
