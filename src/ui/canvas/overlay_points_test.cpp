#include "ui/canvas/overlay_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace quodra::ui {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kPixelEps = 1e-3f;  // single-precision screen points

void expect_screen(ScreenPoint p, float x, float y) {
  EXPECT_NEAR(p.x, x, kPixelEps);
  EXPECT_NEAR(p.y, y, kPixelEps);
}

// A 200 × 100 canvas at (0, 0) looking at the origin, 2 points a unit.
CanvasTransform plain_view(double twist = 0) { return {0, 0, 200, 100, 0, 0, 2, twist}; }

TEST(OverlayPoints, WorldPointsLandByTheViewAndTheExtraPointStaysAsItIs) {
  const geom::Vec2 world[] = {{10, 5}, {0, 0}, {-5, 20}};
  const auto pts = world_points_to_screen(plain_view(), world, ScreenPoint{7, 8});
  ASSERT_EQ(pts.size(), 4u);
  expect_screen(pts[0], 120, 40);  // 20 right of and 10 above the centre (100, 50)
  expect_screen(pts[1], 100, 50);
  expect_screen(pts[2], 90, 10);
  EXPECT_EQ(pts[3], (ScreenPoint{7, 8}));
  EXPECT_EQ(world_points_to_screen(plain_view(std::nan("")), world), world_points_to_screen(plain_view(), world));
  // A quarter turn of twist turns (10, 5) to (−5, 10).
  expect_screen(world_points_to_screen(plain_view(kPi / 2), world)[0], 90, 30);
}

TEST(OverlayPoints, ArcsRunCounterClockwiseInTheDrawing) {
  // A quarter circle of radius 10 about (5, 0), 24 steps: from (15, 0) to (5, 10).
  const auto arc = world_arc_screen_points(plain_view(), {5, 0}, 10, 0, kPi / 2);
  ASSERT_EQ(arc.size(), 25u);
  expect_screen(arc.front(), 130, 50);
  expect_screen(arc[12], 110 + 20 * std::cos(kPi / 4), 50 - 20 * std::sin(kPi / 4));
  expect_screen(arc.back(), 110, 30);
  EXPECT_EQ(world_arc_screen_points(plain_view(), {5, 0}, 10, 0, kPi / 2, 3, 3).size(), 1u);
  EXPECT_TRUE(world_arc_screen_points(plain_view(), {5, 0}, 10, 0, kPi / 2, 4, 3).empty());
}

TEST(OverlayPoints, CursorPiecesCenterOnTheCursorAngle) {
  const auto piece = cursor_arc_piece_points(plain_view(), {0, 0}, 10, kPi / 2, kPi / 4);
  ASSERT_EQ(piece.size(), 97u);
  expect_screen(piece[48], 100, 30);  // the cursor at the top of the circle
  expect_screen(piece.front(), 100 + 20 * std::cos(kPi / 4), 50 - 20 * std::sin(kPi / 4));
  expect_screen(piece.back(), 100 - 20 * std::cos(kPi / 4), 50 - 20 * std::sin(kPi / 4));

  // An ellipse of major axis (10, 0) and ratio 0.5: the parameter's quarter turn is the
  // end of the minor axis, (0, 5).
  const auto ellipse = cursor_ellipse_piece_points(plain_view(), {0, 0}, {10, 0}, 0.5, kPi / 2, 0.1);
  ASSERT_EQ(ellipse.size(), 97u);
  expect_screen(ellipse[48], 100, 40);

  // A circle no longer than twice the half-length is covered whole: the piece closes.
  struct Case {
    double radius, half_length, half_sweep;
  } sweeps[] = {{10, 5, 0.5}, {1, 5, kPi}, {5 / kPi, 5, kPi}, {0, 0, kPi}};
  for (const Case& c : sweeps) EXPECT_DOUBLE_EQ(cursor_circle_half_sweep(c.radius, c.half_length), c.half_sweep);
  const auto whole = cursor_arc_piece_points(plain_view(), {0, 0}, 1, 0.3, cursor_circle_half_sweep(1, 5));
  expect_screen(whole.front(), whole.back().x, whole.back().y);
  // The ellipse's sweep goes by its shorter axis.
  EXPECT_DOUBLE_EQ(cursor_ellipse_half_sweep({0, 10}, 0.5, 1), 0.2);
  EXPECT_DOUBLE_EQ(cursor_ellipse_half_sweep({0, 10}, 2, 1), 0.1);

  struct Angle {
    double phi, reduced;
  } angles[] = {{0, 0}, {1, 1}, {-kPi / 2, 1.5 * kPi}, {5 * kPi, kPi}, {std::nan(""), 0},
                {std::numeric_limits<double>::infinity(), 0}, {-1e-18, 0}};
  for (const Angle& a : angles) EXPECT_NEAR(cursor_piece_angle(a.phi), a.reduced, 1e-12) << a.phi;
}

TEST(OverlayPoints, CapsulesRoundBothEndsAndKeepTheirGroupsOrder) {
  // A horizontal stroke from (10, 10) to (20, 10), moved by (1, 2), radius 2 grown to 3:
  // the half circle about (21, 12) from straight up the screen through its right, then the
  // one about (11, 12) from straight down through its left.
  const auto outline = capsule_outline_points({{10, 10}, {20, 10}, 2}, {1, 2}, 1);
  ASSERT_EQ(outline.size(), 18u);
  expect_screen(outline[0], 21, 9);
  expect_screen(outline[4], 24, 12);
  expect_screen(outline[8], 21, 15);
  expect_screen(outline[9], 11, 15);
  expect_screen(outline[13], 8, 12);
  expect_screen(outline[17], 11, 9);
  // A stroke of no length is a whole circle: the two half circles meet.
  const auto dot = capsule_outline_points({{5, 5}, {5, 5}, 2}, {0, 0}, 0);
  expect_screen(dot[8], dot[9].x, dot[9].y);
  expect_screen(dot[17], dot[0].x, dot[0].y);

  const Rgba halo{0, 0, 0, 255}, ink{255, 255, 255, 255};
  const MarkFill ready{{{0, 0}, {1, 0}, {0, 1}}, Rgba{9, 9, 9, 255}};
  const CapsuleGroup under{ready, {1, 1}, 1, halo, {{{0, 0}, {4, 0}, 1}, {{0, 0}, {0, 4}, 1}}};
  const CapsuleGroup over{std::nullopt, {0, 0}, 0, ink, {{{0, 0}, {4, 0}, 1}}};
  const auto shapes = capsule_shapes(under, over);
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_EQ(shapes[0].points, ready.points);
  EXPECT_EQ(shapes[1].colour, halo);
  EXPECT_EQ(shapes[1].points, capsule_outline_points(under.segments[0], {1, 1}, 1));
  EXPECT_EQ(shapes[2].points, capsule_outline_points(under.segments[1], {1, 1}, 1));
  EXPECT_EQ(shapes[3].colour, ink);
  EXPECT_EQ(shapes[3].points, capsule_outline_points(over.segments[0], {0, 0}, 0));
}

}  // namespace
}  // namespace quodra::ui
