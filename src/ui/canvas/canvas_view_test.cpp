// The canvas mapping between screen points and the drawing, with and without twist,
// and the wheel's zoom factor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_view.h"

namespace quodra::ui {
namespace {

CanvasTransform canvas(double twist) { return {0, 0, 800, 600, 0, 0, 10, twist}; }

TEST(CanvasView, VisibleRectOfAnUntwistedCanvas) {
  const render::Rect r = visible_world_rect(canvas(0));
  EXPECT_DOUBLE_EQ(r.min_x, -40);
  EXPECT_DOUBLE_EQ(r.min_y, -30);
  EXPECT_DOUBLE_EQ(r.max_x, 40);
  EXPECT_DOUBLE_EQ(r.max_y, 30);
  // A not-a-number twist is no twist, here and in the mappings.
  const render::Rect n = visible_world_rect(canvas(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_DOUBLE_EQ(n.max_x, 40);
  EXPECT_EQ(screen_to_world(canvas(std::nan("")), 500, 300), (WorldPoint{10, 0}));
}

TEST(CanvasView, RoundTripsWithAndWithoutTwist) {
  for (double twist : {0.0, 0.3, std::numbers::pi / 2, -2.0}) {
    CanvasTransform t = canvas(twist);
    t.center_x = 123.25, t.center_y = -7.5;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {799.0f, 1.0f}, {400.5f, 299.25f}}) {
      const WorldPoint w = screen_to_world(t, x, y);
      const ScreenPoint s = world_to_screen(t, w.x, w.y);
      EXPECT_NEAR(s.x, x, 1e-3) << twist;
      EXPECT_NEAR(s.y, y, 1e-3) << twist;
    }
  }
}

TEST(CanvasView, QuarterTwistTurnsTheAxes) {
  const CanvasTransform t = canvas(std::numbers::pi / 2);
  const WorldPoint right = screen_to_world(t, 410, 300);  // one unit to the screen's right
  EXPECT_NEAR(right.x, 0, 1e-12);
  EXPECT_NEAR(right.y, -1, 1e-12);
  const ScreenPoint up = world_to_screen(t, 1, 0);  // the drawing's +x goes up the screen
  EXPECT_NEAR(up.x, 400, 1e-4);
  EXPECT_NEAR(up.y, 290, 1e-4);
  // The box of the turned corners: 600 points wide in x, 800 in y.
  const render::Rect r = visible_world_rect(t);
  EXPECT_NEAR(r.max_x - r.min_x, 60, 1e-9);
  EXPECT_NEAR(r.max_y - r.min_y, 80, 1e-9);
}

TEST(CanvasView, DrawingPointsMapToTheScreen) {
  CanvasTransform t{0, 0, 200, 100, 10, 10, 2, 0};
  EXPECT_EQ(world_to_screen(t, 15, 12), (ScreenPoint{110, 46}));
  t.twist = std::numbers::pi / 2;  // east of the centre is drawn above it
  EXPECT_NEAR(world_to_screen(t, 15, 10).x, 100, 1e-4);
  EXPECT_NEAR(world_to_screen(t, 15, 10).y, 40, 1e-4);
  // The offset is narrowed to 32 bits before it is added to the centre: 1 + 2^-24 is a tie
  // that rounds to 1, where adding in 64 bits first would round up.
  const CanvasTransform unit{0, 0, 2, 2, 0, 0, 1, std::nan("")};
  EXPECT_EQ(world_to_screen(unit, std::ldexp(1.0, -24) + std::ldexp(1.0, -50), 0).x, 1.0f);
}

TEST(CanvasView, TextFramePointsMapThroughTheFrameAndTheView) {
  const CanvasTransform view{0, 0, 200, 100, 10, 10, 2, 0};
  // Leaning by half: the frame point (0, 2) lies at the drawing point (1, 2).
  const TextFrameTransform lean{{0, 0}, 0, 1, 1, 0.5};
  const geom::Vec2 p = text_frame_to_world(lean, {0, 2});
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_DOUBLE_EQ(p.y, 2);
  const auto [a, b] = text_frame_segment_to_screen({0, 0}, {0, 2}, view, lean);
  EXPECT_EQ(a, (ScreenPoint{80, 70}));
  EXPECT_EQ(b, (ScreenPoint{82, 66}));
  // Turned a quarter, twice as wide, mirrored across: and back again from the drawing.
  const TextFrameTransform turned{{15, 12}, std::numbers::pi / 2, -2, 1, 0.25};
  const std::array<ScreenPoint, 4> q = text_frame_quad_to_screen({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, view, turned);
  EXPECT_EQ(q[0], (ScreenPoint{110, 46}));
  EXPECT_NEAR(q[1].x, 110, 1e-4);
  EXPECT_NEAR(q[1].y, 46 + 4, 1e-4);  // two units down the drawing: x goes to −y when turned left
  for (const geom::Vec2 f : {geom::Vec2{0.3, -0.7}, geom::Vec2{-2, 5}}) {
    const geom::Vec2 back = world_to_text_frame(turned, text_frame_to_world(turned, f));
    EXPECT_NEAR(back.x, f.x, 1e-12);
    EXPECT_NEAR(back.y, f.y, 1e-12);
  }
  EXPECT_EQ(world_quad_to_screen(view, {{{15, 12}, {10, 10}, {10, 10}, {15, 12}}})[0], (ScreenPoint{110, 46}));
}

TEST(CanvasView, TypedTextUnchanged) {
  EXPECT_FALSE(typed_text_unchanged({"12", std::nullopt}));
  EXPECT_FALSE(typed_text_unchanged({"abc", "ABC"}));
  EXPECT_TRUE(typed_text_unchanged({"abc", "abc"}));
}

TEST(CanvasView, WheelZoomFactor) {
  struct Case {
    double wheel;
    std::uint32_t zoomfactor;
    double factor;
  };
  for (const Case& c : {Case{300, 60, std::exp(1.0)}, Case{300, 0, std::exp(3.0 / 60)}, Case{300, 1000, std::exp(100.0 / 60)},
                        Case{-300, 60, std::exp(-1.0)}, Case{1e9, 60, std::exp(40.0)},
                        Case{std::numeric_limits<double>::infinity(), 60, 1.0}})
    EXPECT_DOUBLE_EQ(wheel_zoom_factor(c.wheel, c.zoomfactor), c.factor) << c.wheel << " " << c.zoomfactor;
}

}  // namespace
}  // namespace quodra::ui
