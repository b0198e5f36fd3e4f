// Radius, diameter and jogged radius layouts: centre marks and lines, the line forced
// inside, text inside the circle, and the jog; the arc an arc length dimension measures.
#include <cmath>

#include <gtest/gtest.h>

#include "render/dim/dim_graphics_for_tests.h"
#include "render/dimension_graphics.h"

namespace quodra::render {
namespace {

using geom::Vec2;

doc::Dimension radius(Vec2 c, Vec2 p) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Radius{};
  d.defpt = {c.x, c.y, 0};
  d.p15 = {p.x, p.y, 0};
  return d;
}

// Whether a dimension line passes within 1e-9 of the point.
bool line_through(const DimGraphics& g, Vec2 p) {
  for (std::size_t i = 0; i < g.polylines.size(); ++i) {
    if (g.polyline_kinds[i] != 0) continue;
    const auto& pts = g.polylines[i];
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      const Vec2 a = pts[k], b = pts[k + 1], d = b - a;
      const double t = std::clamp(geom::dot(p - a, d) / geom::dot(d, d), 0.0, 1.0);
      if (geom::length(p - (a + d * t)) < 1e-9) return true;
    }
  }
  return false;
}

TEST(DimRadialLayout, CentreMarksAndLines) {
  struct Case {
    double center_mark, circle_radius;
    std::size_t ext_lines;
  };
  // −0.09 draws the cross and, when the circle is big enough, four centre lines.
  for (const Case& c : {Case{0.09, 1, 2}, {-0.09, 1, 6}, {-0.09, 0.15, 2}, {0, 1, 0}}) {
    doc::DimStyle s = doc::standard_dim_style();
    s.center_mark = c.center_mark;
    const DimGraphics g = build(radius({0, 0}, {c.circle_radius, 0}), s);
    EXPECT_EQ(count_kind(g, 1), c.ext_lines) << c.center_mark << " r " << c.circle_radius;
  }
  doc::DimStyle s = doc::standard_dim_style();
  s.center_mark = -0.09;
  const DimGraphics g = build(radius({0, 0}, {1, 0}), s);
  bool reaches = false;
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    if (g.polyline_kinds[i] == 1 && std::abs(g.polylines[i][1].x - 1.09) < 1e-9) reaches = std::abs(g.polylines[i][0].x - 0.18) < 1e-9;
  EXPECT_TRUE(reaches) << "a centre line from 0.18 to 1.09";
}

TEST(DimRadialLayout, LineInsideAndTextInside) {
  doc::DimStyle s = doc::standard_dim_style();
  const DimGraphics outside = build(radius({0, 0}, {5, 0}), s);
  EXPECT_FALSE(line_through(outside, {2.5, 0})) << "no line inside without forceLineInside";
  EXPECT_GT(count_kind(outside, 1), 0u);

  s.force_line_inside = true;
  const DimGraphics forced = build(radius({0, 0}, {5, 0}), s);
  EXPECT_TRUE(line_through(forced, {2.5, 0}));
  EXPECT_EQ(count_kind(forced, 1), 0u) << "no centre mark";
  // A diameter's forced line reaches its far arrow point inside a blank arrowhead.
  doc::DimStyle blank = s;
  blank.arrow_block = "_CLOSEDBLANK";
  doc::Dimension across = radius({-5, 0}, {5, 0});
  across.kind.v = doc::DimKind::Diameter{};
  EXPECT_TRUE(line_through(build(across, blank), {-4.91, 0}));

  s.force_line_inside = false;
  s.text_inside_horizontal = true;
  doc::Dimension in = radius({0, 0}, {0, 5});
  in.user_text_pos = true;
  in.text_mid = {0, 2.5, 0};
  const DimGraphics g = build(in, s);
  EXPECT_EQ(g.text_angle, 0.0);
  EXPECT_FALSE(line_through(g, {0, 2.5})) << "broken around the text";
  EXPECT_TRUE(line_through(g, {0, 4.5}));
  EXPECT_EQ(count_kind(g, 1), 0u);

  // A diameter with its text inside gets its far arrow and both parts of its line.
  doc::Dimension dia = in;
  dia.kind.v = doc::DimKind::Diameter{};
  dia.defpt = {0, -5, 0};
  const DimGraphics gd = build(dia, s);
  EXPECT_NEAR(gd.measurement, 10, 1e-12);
  EXPECT_TRUE(line_through(gd, {0, -4}));
  EXPECT_TRUE(line_through(gd, {0, 4.5}));
  EXPECT_FALSE(gd.fills.empty());
}

TEST(DimRadialLayout, JogFollowsTheStyleAngle) {
  doc::Dimension d = radius({0, 0}, {10, 0});
  d.marks.jogged = doc::JoggedRadius{{6, 2, 0}, {20, 1, 0}};  // a jog beyond the arc is held at it
  struct Case {
    double jog_angle, expected_degrees;
  };
  for (const Case& c : {Case{45, 45}, {1, 5}, {120, 90}, {std::nan(""), 45}}) {
    doc::DimStyle s = doc::standard_dim_style();
    s.jog_angle = c.jog_angle;
    const DimGraphics g = build(d, s);
    ASSERT_FALSE(g.polylines.empty());
    const std::vector<Vec2>& line = g.polylines.front();
    ASSERT_EQ(line.size(), 4u);
    EXPECT_NEAR(line[0].x, 10, 1e-9);
    EXPECT_NEAR(line[3].x, 6, 1e-9);
    EXPECT_NEAR(line[3].y, 2, 1e-9);
    const Vec2 slant = line[2] - line[1];
    EXPECT_NEAR(std::atan2(std::abs(slant.y), std::abs(slant.x)) * 180 / geom::kPi, c.expected_degrees, 1e-9)
        << c.jog_angle;
    EXPECT_NEAR((line[1].x + line[2].x) / 2, 10, 1e-9) << "centred on the clamped jog";
    EXPECT_NEAR(g.measurement, 10, 1e-12);
  }
}

TEST(DimAngularLayout, ExtensionLinesOnlyWhereTheLinesStopShortOfTheArc) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Angular{};
  d.p13 = {0, 0, 0};
  d.p14 = {10, 0, 0};
  d.p15 = {0, 0, 0};
  d.defpt = {0, 10, 0};
  // (arc point, extension lines): inside both lines, beyond both
  for (const auto& [at, lines] : {std::pair{Vec2{5, 5}, 0u}, std::pair{Vec2{10, 10}, 2u}}) {
    d.p16 = {at.x, at.y, 0};
    const DimGraphics g = build(d, doc::standard_dim_style());
    EXPECT_EQ(count_kind(g, 1), lines) << at.x;
    EXPECT_NEAR(g.measurement, geom::kPi / 2, 1e-12);
  }
}

// The dimension arc runs whole from ray to ray at the arc point's distance, however
// short: the arrowheads sit on its ends and are not turned outside; an arc point at the
// centre gives a vanishing arc there, not one at the measured points.
TEST(DimAngularLayout, ArcRunsWholeBetweenTheRays) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Angular3P{};
  d.p15 = {0, 0, 0};
  d.p13 = {1, 0, 0};
  d.p14 = {0, 1, 0};
  for (const double r : {0.1, 0.0}) {
    d.defpt = {r * std::cos(geom::kPi / 4), r * std::sin(geom::kPi / 4), 0};
    const DimGraphics g = build(d, doc::standard_dim_style());
    ASSERT_EQ(count_kind(g, 0), 1u) << r;
    const std::vector<Vec2>& arc = g.polylines.front();
    const double shown = std::max(r, 1e-9);
    EXPECT_NEAR(arc.front().x, shown, 1e-12) << r;
    EXPECT_NEAR(arc.back().y, shown, 1e-12) << r;
    for (Vec2 p : arc) {
      EXPECT_NEAR(geom::length(p), shown, 1e-12) << r;
      EXPECT_GE(std::min(p.x, p.y), -1e-12) << r;
    }
    EXPECT_NEAR(g.measurement, geom::kPi / 2, 1e-12);
  }
}

TEST(DimArcLengthLayout, MeasuresItsArcWhereverTheDimensionArcLies) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::ArcLength{};
  d.p15 = {20, 0, 0};
  d.p13 = {20 + 4 * std::cos(geom::kPi / 4), 4 * std::sin(geom::kPi / 4), 0};
  d.p14 = {20, 4, 0};
  // Beside the arc, past its end, on the far side of the centre.
  for (Vec2 at : {Vec2{22, 5}, Vec2{27, 0}, Vec2{10, -3}}) {
    d.defpt = {at.x, at.y, 0};
    EXPECT_NEAR(build(d, doc::standard_dim_style()).measurement, geom::kPi, 1e-12) << at.x;
  }
  d.p14 = d.p13;
  EXPECT_NEAR(build(d, doc::standard_dim_style()).measurement, 8 * geom::kPi, 1e-12) << "coincident ends";
}

TEST(DimArcLengthLayout, ShortArcKeepsItsWholeArcAndNothingBeyondIt) {
  // 0.1 long at radius 10: far too short for two arrowheads, which still sit at its ends.
  doc::Dimension d;
  d.kind.v = doc::DimKind::ArcLength{};
  d.p15 = {0, 0, 0};
  d.p13 = {10, 0, 0};
  d.p14 = {10 * std::cos(0.01), 10 * std::sin(0.01), 0};
  d.defpt = d.p13;
  const DimGraphics g = build(d, doc::standard_dim_style());
  for (std::size_t i = 0; i < g.polylines.size(); ++i) {
    if (g.polyline_kinds[i] != 0) continue;
    for (Vec2 p : g.polylines[i]) {
      const double a = std::atan2(p.y, p.x);
      EXPECT_TRUE(a > -1e-9 && a < 0.01 + 1e-9) << a;
    }
  }
  EXPECT_TRUE(line_through(g, {10, 0}));
  EXPECT_TRUE(line_through(g, {10 * std::cos(0.01), 10 * std::sin(0.01)}));
}

TEST(DimArcLengthLayout, ArcSymbolBeforeOrAboveTheText) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::ArcLength{};
  d.p15 = {0, 0, 0};
  d.p13 = {2, 0, 0};
  d.p14 = {-2, 0, 0};
  d.defpt = {0, 3, 0};
  struct Case {
    int arc_symbol;
    const char* text;
    bool sign_above;
  };
  for (const Case& c : {Case{0, "\xE2\x8C\x92" "6.2832", false}, {1, "6.2832", true}, {2, "6.2832", false}}) {
    doc::DimStyle s = doc::standard_dim_style();
    s.arc_symbol = c.arc_symbol;
    const DimGraphics g = build(d, s);
    EXPECT_EQ(g.display_text, c.text);
    ASSERT_EQ(g.after_text.size(), c.sign_above ? 1u : 0u) << c.arc_symbol;
    if (!c.sign_above) continue;
    const std::vector<Vec2>& sign = g.polylines[g.after_text.front()];
    ASSERT_EQ(sign.size(), 13u);
    // Over the text: as wide as the text, its middle above the text's centre.
    EXPECT_GT(sign.back().x - sign.front().x, 4 * s.text_height);
    EXPECT_NEAR(sign[6].x, g.text_position.x, 1e-9);
    EXPECT_GT(sign[6].y, g.text_position.y);
  }
}

}  // namespace
}  // namespace quodra::render
