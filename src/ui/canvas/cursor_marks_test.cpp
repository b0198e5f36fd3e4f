// The shapes drawn at the pointer: crosshair arms and pick box under the drafting
// settings, the glyph of each snap mode and its tip, the tracking display by TRACKPATH,
// and the cursor colour over a layout's sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/snap/osnap_modes.h"
#include "ui/canvas/cursor_marks.h"

namespace quodra::ui {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// The direction (degrees, screen y up) of a stroke running out from (100, 100).
double direction(const MarkStroke& s) {
  // An arm's two ends may come in either order, so the end farther from the centre decides the
  // direction. The helpers read just the first two points, which suits arms but not the pick box.
  const ScreenPoint far = std::hypot(s.points[0].x - 100, s.points[0].y - 100) >
                                  std::hypot(s.points[1].x - 100, s.points[1].y - 100)
                              ? s.points[0]
                              : s.points[1];
  // Screen y is negated to get angles that grow counterclockwise, matching the expected lists.
  double a = std::atan2(-(far.y - 100), far.x - 100) / kDeg;
  // The small tolerance keeps an angle that rounding has pushed just below 0 near 0. Adding 360 to
  // it would sort it last and misalign the comparison.
  return a < -1e-6 ? a + 360 : a;
}
float reach(const MarkStroke& s) {
  return std::fmax(std::hypot(s.points[0].x - 100, s.points[0].y - 100), std::hypot(s.points[1].x - 100, s.points[1].y - 100));
}
// The distance from the centre to the near end of an arm, which is the pick box's half size, or 0
// when no box is shown.
float gap(const MarkStroke& s) {
  return std::fmin(std::hypot(s.points[0].x - 100, s.points[0].y - 100), std::hypot(s.points[1].x - 100, s.points[1].y - 100));
}

TEST(Crosshair, ArmsGapsAndAxes) {
  struct Case {
    const char* name;
    double pickbox, cursorsize, snap_deg;
    float height;
    bool isodraft;
    std::uint8_t isoplane;
    float arm, gap;
    std::vector<double> directions;  // sorted, degrees
    bool box;
  };
  // Arm lengths follow from height times cursor size over 100, with the short view hitting the
  // minimum of 12. The gap of 4.5 is 3 × 1.5. Snap angle 90 must give the same directions as 0,
  // and each isometric case lists its two axes together with their opposites.
  const std::vector<Case> cases = {
      {"default", 3, 5, 0, 800, false, 0, 40, 4.5f, {0, 90, 180, 270}, true},
      {"no pick box", 0, 5, 0, 800, false, 0, 40, 0, {0, 90, 180, 270}, false},
      {"short view", 3, 5, 0, 100, false, 0, 12, 4.5f, {0, 90, 180, 270}, true},
      {"snap angle 90", 3, 5, 90, 800, false, 0, 40, 4.5f, {0, 90, 180, 270}, true},
      {"snap angle 45", 3, 5, 45, 800, false, 0, 40, 4.5f, {45, 135, 225, 315}, true},
      {"isometric right", 3, 5, 0, 800, true, 1, 40, 4.5f, {30, 150, 210, 330}, true},
      {"isometric left", 3, 5, 0, 800, true, 0, 40, 4.5f, {90, 150, 270, 330}, true},
  };
  for (const Case& c : cases) {
    CrosshairParams p;
    p.x = 100, p.y = 100, p.view_height = c.height, p.cursorsize = c.cursorsize, p.pickbox = c.pickbox;
    p.snap_angle = c.snap_deg * kDeg, p.isodraft = c.isodraft, p.isoplane = c.isoplane;
    const MarkList m = crosshair_marks(p);
    std::vector<double> dirs;
    std::size_t box = 0;
    for (const MarkStroke& s : m.strokes) {
      // The closed stroke is the pick box; its first point is the upper left corner, so x is 100 -
      // 4.5 = 95.5 in the cases that show it.
      if (s.closed) {
        ++box;
        EXPECT_FLOAT_EQ(s.points[0].x, 100 - c.gap) << c.name;
        continue;
      }
      dirs.push_back(direction(s));
      EXPECT_NEAR(reach(s), c.arm, 1e-3) << c.name;
      EXPECT_NEAR(gap(s), c.gap, 1e-3) << c.name;
    }
    // Arms arrive in drawing order (180, 0, 90, 270 for the square cross), so they are sorted
    // before being compared.
    std::sort(dirs.begin(), dirs.end());
    // Stops the test on a mismatch, since the loop below indexes both lists by the same counter.
    ASSERT_EQ(dirs.size(), c.directions.size()) << c.name;
    for (std::size_t i = 0; i < dirs.size(); ++i) EXPECT_NEAR(dirs[i], c.directions[i], 1e-3) << c.name;
    EXPECT_EQ(box, c.box ? 1u : 0u) << c.name;
  }
}

TEST(SnapMarker, GlyphOfEachMode) {
  using namespace engine;
  // The last row holds two bits at once and no bit at all. Both have to reach the default glyph,
  // as do the nearest, parallel and extension modes.
  const std::pair<std::uint32_t, SnapGlyph> table[] = {
      {kOsnapEnd, SnapGlyph::Square},           {kOsnapMid, SnapGlyph::Triangle},
      {kOsnapCenter, SnapGlyph::Circle},        {kOsnapGeometricCenter, SnapGlyph::Circle},
      {kOsnapNode, SnapGlyph::Node},            {kOsnapQuadrant, SnapGlyph::Diamond},
      {kOsnapIntersection, SnapGlyph::Cross},   {kOsnapApparent, SnapGlyph::CrossSquare},
      {kOsnapInsertion, SnapGlyph::Insertion},  {kOsnapPerpendicular, SnapGlyph::Perpendicular},
      {kOsnapTangent, SnapGlyph::Tangent},      {kOsnapNearest, SnapGlyph::Hourglass},
      {kOsnapParallel, SnapGlyph::Hourglass},   {kOsnapExtension, SnapGlyph::Hourglass},
      {kOsnapEnd | kOsnapMid, SnapGlyph::Hourglass}, {0, SnapGlyph::Hourglass},
  };
  for (auto [mode, glyph] : table) EXPECT_EQ(snap_glyph(mode), glyph) << mode;
}

TEST(SnapMarker, AutosnapBitsChooseMarkerAndTip) {
  const Rgba green{47, 208, 98, 255};
  // Marker only: an endpoint square of half size 5.5 in 2-point strokes, no tip.
  MarkList m = snap_marker_marks(50, 60, engine::kOsnapEnd, "Endpoint", 1, 5.5f, green);
  ASSERT_EQ(m.strokes.size(), 1u);
  EXPECT_TRUE(m.strokes[0].closed);
  EXPECT_FLOAT_EQ(m.strokes[0].width, 2);
  // The left edge is the point minus the half size: 50 - 5.5 = 44.5.
  EXPECT_FLOAT_EQ(m.strokes[0].points[0].x, 44.5f);
  EXPECT_TRUE(m.texts.empty());
  // Tip only: the name on a pale box below right of the point.
  m = snap_marker_marks(50, 60, engine::kOsnapEnd, "Endpoint", 4, 5.5f, green);
  EXPECT_TRUE(m.strokes.empty());
  ASSERT_EQ(m.texts.size(), 1u);
  // The label passes through `tr`, so this comparison holds while `tr` returns the text unchanged.
  EXPECT_EQ(m.texts[0].text, "Endpoint");
  EXPECT_EQ(m.texts[0].box, (ScreenPoint{60, 70}));
  EXPECT_EQ(m.texts[0].text_at, (ScreenPoint{63, 71}));
  EXPECT_EQ(m.texts[0].fill, (Rgba{255, 255, 225, 255}));
  // A tangent: a smaller circle and the bar above it.
  m = snap_marker_marks(50, 60, engine::kOsnapTangent, "Tangent", 1, 5, green);
  ASSERT_EQ(m.circles.size(), 1u);
  // The circle is 0.8 of the half size, 0.8 × 5 = 4, and the one stroke counted below is the bar.
  EXPECT_FLOAT_EQ(m.circles[0].radius, 4);
  EXPECT_EQ(m.strokes.size(), 1u);
}

TEST(Tracking, PathsByTrackpathAndTheTrackedPointMark) {
  CanvasTransform view;
  // At scale 1 a drawing unit is one screen point and the world origin falls on (100, 100), so the
  // dot counts below can be worked out from world distances.
  view.max_x = 200, view.max_y = 200, view.center_x = 0, view.center_y = 0, view.scale = 1;
  engine::TrackingResult polar;
  polar.point = {50, 0};
  polar.paths.push_back({engine::TrackRay{{0, 0}, {1, 0}}, "Polar", {0, 0}, engine::PathKind::Polar});
  engine::TrackingResult two = polar;
  // The second ray starts 30 below the tracked point and runs up through it, so the two paths
  // cross at (50, 0).
  two.paths.push_back({engine::TrackRay{{50, -30}, {0, 1}}, "Endpoint", {50, -30}, engine::PathKind::Tracking});
  const std::vector<AcquiredMark> acquired{{{50, -30}, false}, {{10, 10}, true}};
  const Rgba c{47, 208, 98, 255};
  auto dots = [](const MarkList& m) { return m.circles.size(); };

  // One polar path from its start to the path length beyond the tracked point.
  MarkList m = tracking_marks(view, {}, polar, 100, 0, {}, c);
  // The ray starts at its origin, 50 behind the point, and ends 100 past it. 150 / 6 = 25 steps
  // make 26 dots, the last falling exactly on the end because the spacing test includes it.
  EXPECT_EQ(dots(m), 26u);  // 150 points every 6 points, both ends
  EXPECT_TRUE(m.strokes.empty());  // one path and no message: no tracked-point cross

  // TRACKPATH 2 leaves out polar paths; 1 draws tracking paths only to the tracked point.
  m = tracking_marks(view, acquired, two, 100, 2, {}, c);
  const std::size_t tracking_only = dots(m);
  // The length is 30 + 100 = 130, and 130 / 6 leaves 21 whole steps, hence 22 dots.
  EXPECT_EQ(tracking_only, 22u);  // from 30 below the point to 100 beyond it
  m = tracking_marks(view, acquired, two, 100, 1, {}, c);
  // The partial path covers 30 points, which is 5 steps and 6 dots, while the polar path keeps its
  // full 26.
  EXPECT_EQ(dots(m), 26u + 6u);  // polar across, tracking partial (30 points)
  // Two paths: the cross marks where they meet; two pluses and one slanted pair.
  EXPECT_EQ(m.strokes.size(), 2u + 2u + 2u);

  // TRACKPATH 3: no paths, but the acquired points and the tooltip still show.
  m = tracking_marks(view, acquired, two, 100, 3, {"Polar: 50 < 0"}, c);
  EXPECT_EQ(dots(m), 0u);
  // The cross is still among these strokes, because it depends on the result having two paths and
  // not on whether they are drawn.
  EXPECT_EQ(m.strokes.size(), 6u);
  ASSERT_EQ(m.texts.size(), 1u);
  // The tracked point lands at (150, 100) on screen, and the tooltip box is offset from it by (16,
  // 18).
  EXPECT_EQ(m.texts[0].box, (ScreenPoint{100 + 50 + 16, 100 + 18}));
}

TEST(Tracking, TooltipLines) {
  engine::TrackingResult r;
  r.point = {3, 4};
  r.paths.push_back({engine::TrackRay{{0, 0}, {0.6, 0.8}}, "Polar", {0, 0}, engine::PathKind::Polar});
  // The fields are given in the order angle, distance, label, whereas the finished line reads
  // label, distance, angle.
  const std::vector<engine::TrackingTooltipText> entries{{"53°", "5.0000", "Polar"},
                                                         {"45°", "7", "Relative Polar"}};
  // 39 with bit 32 removed is 7, so other bits are set and the result must still be empty. The 63
  // used below includes bit 32.
  EXPECT_TRUE(tracking_tooltip_lines(39 & ~32u, r, entries).empty());
  EXPECT_TRUE(tracking_tooltip_lines(63, std::nullopt, entries).empty());
  EXPECT_EQ(tracking_tooltip_lines(63, r, entries),
            (std::vector<std::string>{"Polar: 5.0000 < 53°", "Relative Polar: 7 < 45°"}));
  r.label = "Extension";
  // The message comes after the lines for the paths, and the next check shows that it appears
  // without any entries too.
  EXPECT_EQ(tracking_tooltip_lines(63, r, entries).back(), "Extension");
  EXPECT_EQ(tracking_tooltip_lines(63, r, {}), (std::vector<std::string>{"Extension"}));
}

TEST(CursorColour, FollowsTheColourUnderIt) {
  EXPECT_EQ(cursor_colour_over({255, 255, 255, 255}), (Rgba{32, 32, 32, 255}));
  // A luminance of about 0.34 is below the threshold, so the light colour is expected.
  EXPECT_EQ(cursor_colour_over({80, 87, 99, 255}), (Rgba{232, 232, 232, 255}));
}

TEST(PanHand, HaloUnderTheHand) {
  // Hand and halo differ in their red value, which lets the loops below tell from the fill order
  // which group is painted first.
  const MarkList m = pan_hand_marks(10, 10, {1, 1, 1, 255}, {2, 2, 2, 255});
  ASSERT_EQ(m.fills.size(), 12u);  // palm and five fingers, twice
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(m.fills[i].colour.r, 2) << i;
  for (std::size_t i = 6; i < 12; ++i) EXPECT_EQ(m.fills[i].colour.r, 1) << i;
  // A position that is not finite gives an empty list rather than shapes with NaN coordinates.
  EXPECT_TRUE(pan_hand_marks(NAN, 10, {}, {}).fills.empty());
}

TEST(CyclingBadge, TwoNinePixelSquaresTheSecondOverTheFirst) {
  const Rgba fill{1, 1, 1, 255}, outline{2, 2, 2, 255};
  const auto squares = cycling_badge_marks(100, 100, fill, outline);
  // The upper left corners: 100 + 14 and 100 - 22 for the first square, then 5 further right and
  // down for the second.
  const float corners[2][2] = {{114, 78}, {119, 83}};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(squares[k].fills.size(), 1u);
    ASSERT_EQ(squares[k].strokes.size(), 1u);
    EXPECT_EQ(squares[k].fills[0].colour.r, 1);
    EXPECT_EQ(squares[k].strokes[0].colour.r, 2);
    EXPECT_TRUE(squares[k].strokes[0].closed);
    // The corners are rounded, so no outline point sits on a corner itself. The extremes over all
    // points still reach the square's edges, because each arc begins and ends on one.
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const ScreenPoint& p : squares[k].fills[0].points) {
      min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
    }
    EXPECT_NEAR(min_x, corners[k][0], 1e-4) << k;
    EXPECT_NEAR(min_y, corners[k][1], 1e-4) << k;
    EXPECT_NEAR(max_x - min_x, 9, 1e-4) << k;
    EXPECT_NEAR(max_y - min_y, 9, 1e-4) << k;
  }
  EXPECT_TRUE(cycling_badge_marks(NAN, 10, fill, outline)[0].fills.empty());
}

TEST(PanHand, RoundedOutlineRunsClockwiseSixPointsPerCorner) {
  // These are the corner centres that the hand's palm and its halo share, relative to the pointer:
  // 8 - 4 = 4 across and 6.75 - 4 = 2.75 down.
  const std::array<ScreenPoint, 4> centres{{{4, -2.75f}, {4, 2.75f}, {-4, 2.75f}, {-4, -2.75f}}};
  // With radius 0 each run of six points collapses onto its centre, so i / 6 names the corner and
  // the check covers the corner order by itself.
  const std::vector<ScreenPoint> sharp = rounded_rect_points(centres, 0);
  ASSERT_EQ(sharp.size(), 24u);
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_FLOAT_EQ(sharp[i].x, centres[i / 6].x) << i;
    EXPECT_FLOAT_EQ(sharp[i].y, centres[i / 6].y) << i;
  }
  const std::vector<ScreenPoint> halo = rounded_rect_points(centres, 5.5f);
  ASSERT_EQ(halo.size(), 24u);
  const struct {
    std::size_t at;
    float x, y;
  } expected[] = {{0, 4, -8.25f}, {5, 9.5f, -2.75f}, {6, 9.5f, 2.75f}, {23, -4, -8.25f}};
  for (const auto& e : expected) {
    EXPECT_NEAR(halo[e.at].x, e.x, 1e-5) << e.at;
    EXPECT_NEAR(halo[e.at].y, e.y, 1e-5) << e.at;
  }
}

}  // namespace
}  // namespace quodra::ui
