/*
 * Checks the icon primitives and samplers by drawing into a RecordingPainter and comparing the
 * recorded shapes with positions worked out by hand. Shapes are read by index in the order of the
 * drawing calls, so adding or moving a call shifts the checks after it. Many tests use a rectangle
 * 24 points wide at the origin, where grid and screen coordinates are the same. Samplers are
 * called directly, without a painter, and the last test covers composite motifs from
 * icon_motifs.h.
 */
#include "ui/icons/icon_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/icons/icon_motifs.h"
#include "ui/icons/testing/recording_painter.h"

namespace quodra::ui {
namespace {

constexpr float kEps = 1e-3f;  // grid geometry in single precision

// The canvas keeps a pointer to the painter, so the painter must outlive it. The three colours
// differ so that a check can tell which role a primitive used; the fields not set here keep their
// defaults.
IconCanvas canvas_on(RecordingPainter& p, IconRect rect, float width = 1.5f) {
  IconCanvas c;
  c.painter = &p;
  c.rect = rect;
  c.stroke_width = width;
  c.stroke = {10, 20, 30, 255};
  c.accent = {40, 50, 60, 255};
  c.accent2 = {70, 80, 90, 255};
  return c;
}

// Each axis is compared on its own with the shared tolerance, since points that went through sines
// and cosines seldom match exactly.
void expect_point(IconPoint p, float x, float y) {
  EXPECT_NEAR(p.x, x, kEps);
  EXPECT_NEAR(p.y, y, kEps);
}

TEST(IconCanvas, GridScalesByWidthFromTheTopLeftCorner) {
  RecordingPainter p;
  // 48 wide gives two points a unit; the height plays no part.
  const IconCanvas c = canvas_on(p, {100, 200, 148, 216});
  // The end (24, 0) maps to (100 + 48, 200), the top right corner, and (12, 12) to (124, 224).
  icon_line(c, 12, 12, 24, 0);
  icon_circle(c, 6, 3, 2.5f, c.accent);
  icon_dot(c, 0, 0);
  icon_text(c, 12, 12, "A", 6, c.stroke);
  // A fatal check, because the lines below index the shapes and would read past the end if one
  // were absent.
  ASSERT_EQ(p.shapes.size(), 4u);
  expect_point(p.shapes[0].points[0], 124, 224);
  expect_point(p.shapes[0].points[1], 148, 200);
  EXPECT_EQ(p.shapes[0].colour, c.stroke);
  EXPECT_FLOAT_EQ(p.shapes[0].width, 1.5f);  // a stroke width is not scaled
  expect_point(p.shapes[1].points[0], 112, 206);
  EXPECT_FLOAT_EQ(p.shapes[1].radius, 5);
  // The dot's fixed radius of 1.6 units doubles at this scale.
  EXPECT_FLOAT_EQ(p.shapes[2].radius, 3.2f);
  EXPECT_EQ(p.shapes[2].colour, c.accent2);
  EXPECT_FLOAT_EQ(p.shapes[3].size, 12);
}

TEST(IconCanvas, PathsCloseByRepeatingTheirFirstPoint) {
  RecordingPainter p;
  const IconCanvas c = canvas_on(p, {0, 0, 24, 24});
  icon_polyline(c, {{1, 1}, {5, 1}, {5, 5}, {1, 5}}, true, c.stroke);
  // Naming the span type selects that overload. An empty closed path has no first point to repeat,
  // yet it is still recorded as a shape.
  icon_polyline(c, std::span<const IconPoint>{}, true, c.stroke);
  ASSERT_EQ(p.shapes.size(), 2u);
  ASSERT_EQ(p.shapes[0].points.size(), 5u);
  EXPECT_EQ(p.shapes[0].points.back(), p.shapes[0].points.front());
  EXPECT_TRUE(p.shapes[1].points.empty());
}

TEST(IconCanvas, ArcsTakeOneSegmentPerTenDegreesAndAtLeastTwo) {
  struct Case { float start, end; std::size_t points; };
  // The points are one more than the pieces: 90 degrees gives 9 pieces and 10 points. Sweeps of 5
  // and 0 degrees are raised to 2 pieces and 3 points, and the backward sweep of 190 degrees gives
  // 19 pieces and 20 points.
  for (const Case k : {Case{0, 90, 10}, {0, 5, 3}, {30, 30, 3}, {150, -40, 20}}) {
    RecordingPainter p;
    const IconCanvas c = canvas_on(p, {0, 0, 24, 24});
    icon_arc(c, 12, 12, 6, k.start, k.end, c.accent);
    ASSERT_EQ(p.shapes.size(), 1u);
    EXPECT_EQ(p.shapes[0].points.size(), k.points) << k.start << " to " << k.end;
  }
  RecordingPainter p;
  icon_arc(canvas_on(p, {0, 0, 24, 24}), 12, 12, 6, 0, 90, Rgba{});
  // Angle 0 is right of the centre, at 12 + 6, and 90 degrees is above it, at 12 - 6.
  expect_point(p.shapes[0].points.front(), 18, 12);
  expect_point(p.shapes[0].points.back(), 12, 6);  // counter-clockwise on the screen
}

TEST(IconCanvas, NoWidthOrNoColourStrokesNothingButFillsStay) {
  // Zero width, negative width and a transparent colour each have to lead to the same recorded
  // values.
  for (const auto& [width, colour] : {std::pair{0.0f, Rgba{1, 2, 3, 255}}, {-1.0f, Rgba{1, 2, 3, 255}},
                                      {1.5f, Rgba{0, 0, 0, 0}}}) {
    RecordingPainter p;
    const IconCanvas c = canvas_on(p, {0, 0, 24, 24}, width);
    icon_polyline(c, {{1, 1}, {2, 2}}, false, colour);
    icon_arc(c, 12, 12, 4, 0, 90, colour);
    icon_disc(c, 12, 12, 2, c.accent);
    icon_fill_rect(c, 1, 1, 2, 2, c.accent);
    icon_arrowhead(c, 12, 12, 1, 0, c.accent);
    ASSERT_EQ(p.shapes.size(), 5u);
    // Shapes 0 and 1 are the polyline and the arc, which pass through stroke(). The three after
    // them are fills, drawn in the accent colour and independent of the stroke width.
    for (int k : {0, 1}) {
      EXPECT_EQ(p.shapes[k].width, 0);
      EXPECT_EQ(p.shapes[k].colour, (Rgba{0, 0, 0, 0}));
    }
    EXPECT_EQ(p.shapes[2].kind, RecordedShape::Kind::Disc);
    EXPECT_EQ(p.shapes[4].kind, RecordedShape::Kind::Fill);
  }
}

TEST(IconCanvas, ArrowheadsAreThreeLongAndNeverDivideByZero) {
  RecordingPainter p;
  const IconCanvas c = canvas_on(p, {0, 0, 24, 24});
  // The direction's length of 5 must not affect the size: the base sits at x = 20 - 3 and the
  // corners at y = 8 ± 1.4.
  icon_arrowhead(c, 20, 8, 5, 0, c.accent);
  // With no direction the length is floored at 0.001 and the unit vector is zero, so the corners
  // collapse onto the tip instead of becoming NaN.
  icon_arrowhead(c, 12, 12, 0, 0, c.accent);
  ASSERT_EQ(p.shapes.size(), 2u);
  expect_point(p.shapes[0].points[0], 20, 8);
  expect_point(p.shapes[0].points[1], 17, 9.4f);
  expect_point(p.shapes[0].points[2], 17, 6.6f);
  for (const IconPoint q : p.shapes[1].points) {
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    EXPECT_NEAR(q.x, 12, 0.01f);
    EXPECT_NEAR(q.y, 12, 0.01f);
  }
}

TEST(IconSamplers, ArcRingAndCurvesHitTheirEnds) {
  const IconRect r{0, 0, 24, 24};
  // Four steps of 22.5 degrees, asked for in full from index 0 to 4, give five points.
  const std::vector<IconPoint> arc = icon_arc_points(r, 12, 12, 8, 0, 90, 4, 0, 4);
  ASSERT_EQ(arc.size(), 5u);
  expect_point(arc.front(), 20, 12);
  expect_point(arc.back(), 12, 4);
  const std::vector<IconPoint> ring = icon_ring_points(r, 0, 0, 24);
  ASSERT_EQ(ring.size(), 25u);
  // Index 24 is 24 × 15 = 360 degrees, so the ring returns to its start within the tolerance.
  expect_point(ring.back(), ring.front().x, ring.front().y);
  const std::vector<IconPoint> bowl = icon_bowl_curve_points(0, 16);
  expect_point(bowl.front(), 3, 18);
  expect_point(bowl.back(), 21, 18);
  // The wave scales each axis by its own side of a 16-unit grid.
  const std::vector<IconPoint> wave = icon_wave_points({0, 0, 32, 64}, 0, 3);
  expect_point(wave[0], 4, 32);
  // Step 3 is a quarter of the 12-step period, so the sine is 1. The units are 2 across and 4
  // down: x = (3 + 2) × 2 = 10 and y = (8 - 4.5) × 4 = 14.
  expect_point(wave[3], 10, 32 - 4.5f * 4);
  EXPECT_TRUE(icon_arc_points(r, 12, 12, 8, 0, 90, 4, 3, 2).empty());
}

TEST(IconSamplers, PictureCurvesHaveTheirStepsEndsAndExtremes) {
  // The curves are mostly called with their default ranges, so a changed default shows up in the
  // count. Closed shapes end one step before the start: the hexagon's last corner is at 300
  // degrees, the wide ellipse's last point at 350 and the flat one's at 345.
  struct Case {
    const char* name;
    std::vector<IconPoint> points;
    std::size_t count;
    IconPoint first, last;
  } cases[] = {
      {"sine", sine_wave_points(), 21, {3, 12}, {21, 12}},
      {"half up", half_wave_points_up(10, 4, 12, 3), 11, {6, 12}, {14, 12}},
      {"half down", half_wave_points_down(10, 4, 12, 3), 11, {6, 12}, {14, 12}},
      {"upper half ellipse", upper_half_ellipse_points(), 19, {21, 13}, {3, 13}},
      {"smoothstep", smoothstep_curve_points(), 13, {8, 6}, {16, 18}},
      {"arch", icon_bowl_curve_points(0, 16), 17, {3, 18}, {21, 18}},
      {"helix", helix_points(), 61, {19.5f, 20.5f}, {19.5f, 5.5f}},
      {"hexagon", hexagon_points(), 6, {20.5f, 12}, {20.5f - 4.25f, 12 - 7.3612f}},
      {"wide ellipse", wide_ellipse_points(), 36, {21, 12}, {12 + 9 * 0.98481f, 12 - 5 * 0.17365f}},
      {"flat ellipse", flat_ellipse_points(), 24, {19, 15}, {12 + 7 * 0.96593f, 15 - 3.5f * 0.25882f}},
      {"hatch wave", hatch_wave_points(), 21, {2, 11.5f}, {22, 11.5f + 3.5f * std::sin(-0.377f * 20)}},
  };
  for (const Case& c : cases) {
    // Checked before front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(c.points.size(), c.count) << c.name;
    // A failure inside expect_point() reports that helper's line, so the trace adds which curve
    // was being checked.
    SCOPED_TRACE(c.name);
    expect_point(c.points.front(), c.first.x, c.first.y);
    expect_point(c.points.back(), c.last.x, c.last.y);
  }
  // Where the curves turn: the sine's crest at step 5, the half waves' at their middle,
  // the ellipse's top at 90 degrees and the arch's at t = 1/2.
  expect_point(sine_wave_points()[5], 7.5f, 6);
  // Step 15 is three quarters of the period, the trough: x = 18 × 15 / 20 + 3 = 16.5 and y = 12 +
  // 6.
  expect_point(sine_wave_points()[15], 16.5f, 18);
  expect_point(half_wave_points_up(10, 4, 12, 3)[5], 10, 9);
  expect_point(half_wave_points_down(10, 4, 12, 3)[5], 10, 15);
  expect_point(upper_half_ellipse_points()[9], 12, 7);
  // At t = 1/2 the ease factor t²(3 - 2t) is 0.25 × 2 = 0.5, so the curve is halfway on both axes.
  expect_point(smoothstep_curve_points()[6], 12, 12);
  expect_point(icon_bowl_curve_points(0, 16)[8], 12, 8.25f);
  expect_point(helix_points()[30], 4.5f, 13);  // half way, one and a half turns round
  // The caller's range: one step alone, or none when it runs backwards.
  ASSERT_EQ(hexagon_points(3, 3).size(), 1u);
  // Step 3 is 180 degrees, hence x = 12 - 8.5. The single point shows that a range starting above
  // 0 keeps its own indices.
  expect_point(hexagon_points(3, 3)[0], 3.5f, 12);
  EXPECT_TRUE(sine_wave_points(5, 4).empty());
}

TEST(IconMotifs, DashesAreEqualPiecesAndTheRefreshArrowKeepsItsSize) {
  struct Case { float length; std::size_t dashes; float dash; };
  // The dash length is the line's length over dashes and gaps together: 17 splits into five pieces
  // of 3.4, three of them drawn, and 60 into sixteen pieces of 3.75, eight of them drawn. A line
  // of 5 stays one solid dash.
  for (const Case k : {Case{5, 1, 5}, Case{20, 3, 20.0f / 6}, Case{17, 3, 3.4f}, Case{60, 8, 60.0f / 16}}) {
    RecordingPainter p;
    icon_dashed_segment(canvas_on(p, {0, 0, 24, 24}), 0, 0, k.length, 0, Rgba{1, 1, 1, 255});
    ASSERT_EQ(p.shapes.size(), k.dashes) << k.length;
    EXPECT_NEAR(p.shapes[0].points[1].x - p.shapes[0].points[0].x, k.dash, kEps);
  }
  RecordingPainter p;
  const IconCanvas c = canvas_on(p, {0, 0, 24, 24});
  icon_refresh_badge(c, 18, 18, 4, c.accent);
  ASSERT_EQ(p.shapes.size(), 2u);
  EXPECT_EQ(p.shapes[0].points.size(), 28u);
  // The corners match icon_arrowhead(): the tip is 3 units ahead of the middle of the base, and
  // the other two corners are 2.8 apart.
  expect_point(p.shapes[1].points[0], 19.7f, 14.536f);
  expect_point(p.shapes[1].points[1], 16.483f, 13.755f);
  expect_point(p.shapes[1].points[2], 18.232f, 11.569f);
  p.shapes.clear();
  icon_eye(c, 12, 12, 9, c.stroke, true);
  // With the last argument true, the final shape is a line through the eye's centre, reaching 9
  // units to each side and 5.05 up and down.
  expect_point(p.shapes.back().points[0], 3, 17.05f);
  expect_point(p.shapes.back().points[1], 21, 6.95f);
}

}  // namespace
}  // namespace quodra::ui
