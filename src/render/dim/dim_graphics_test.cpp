// Dimension records: the helpers, the linear layout's fitting and placement, the other
// kinds, and what the assembly adds (scale, breaks, frames, boxes, backgrounds).
#include "render/dim/dim_graphics.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "render/dim/dim_graphics_for_tests.h"
#include "render/dimension_graphics.h"
#include "text/mtext_outlines.h"
#include "text/text_shown.h"

namespace quodra::render {
namespace {

using geom::Vec2;

constexpr double kEps = 1e-9;  // coordinates computed from exact inputs

doc::Dimension linear(Vec2 a, Vec2 b, Vec2 line_point) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Linear{0.0};
  d.p13 = {a.x, a.y, 0};
  d.p14 = {b.x, b.y, 0};
  d.defpt = {line_point.x, line_point.y, 0};
  return d;
}

// The extent along x covered by the horizontal dimension-line pieces at height y.
std::pair<double, double> line_span(const DimGraphics& g, double y) {
  double lo = 1e300, hi = -1e300;
  for (std::size_t i = 0; i < g.polylines.size(); ++i) {
    if (g.polyline_kinds[i] != 0) continue;
    const auto& p = g.polylines[i];
    if (p.size() != 2 || std::abs(p[0].y - y) > kEps || std::abs(p[1].y - y) > kEps) continue;
    lo = std::min({lo, p[0].x, p[1].x});
    hi = std::max({hi, p[0].x, p[1].x});
  }
  return {lo, hi};
}

// The lowest point the text draws, over its strokes and its glyph outlines.
double lowest_text_point(const DimGraphics& g) {
  double lo = 1e300;
  for (const text::ColourGroup& run : g.text_outlines) {
    for (const text::Path& p : run.outlines.strokes)
      for (geom::Vec2 q : p) lo = std::min(lo, q.y);
    for (const auto& fill : run.outlines.fills)
      for (const text::Path& p : fill)
        for (geom::Vec2 q : p) lo = std::min(lo, q.y);
  }
  EXPECT_LT(lo, 1e300) << "no text drawn";
  return lo;
}

TEST(DimHelpers, SegmentsAndCuts) {
  std::vector<std::vector<Vec2>> lines;
  append_polyline_segment(lines, {0, 0}, {0, 0});
  EXPECT_TRUE(lines.empty());
  append_polyline_segment(lines, {0, 0}, {1, 0});
  append_polyline_segment(lines, {1, 0}, {2, 0});
  append_polyline_segment(lines, {5, 0}, {6, 0});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 3u);

  DimGraphics g;
  push_dim_polyline(g, {{0, 0}});  // one point is never stored
  push_dim_polyline(g, {{0, 0}, {10, 0}});
  push_ext_polyline_opt(g, std::vector<Vec2>{{0, -5}, {0, 5}}, true);
  push_after_text_polyline(g, {{20, 0}, {21, 0}});
  ASSERT_EQ(g.polylines.size(), 3u);
  DimGraphics same = g;
  cut_graphics_at_point(same, {5, 0}, 0, 2);
  cut_graphics_at_point(same, {NAN, 0}, 1, 2);
  EXPECT_EQ(same.polylines, g.polylines);

  DimGraphics cut = g;
  cut_graphics_at_point(cut, {5, 0}, 1, 0);  // dimension lines only: the middle splits
  ASSERT_EQ(cut.polylines.size(), 4u);
  EXPECT_NEAR(cut.polylines[0].back().x, 4, kEps);
  EXPECT_NEAR(cut.polylines[1].front().x, 6, kEps);
  EXPECT_EQ(cut.second_ext_lines, std::vector<std::size_t>{2});
  EXPECT_EQ(cut.after_text, std::vector<std::size_t>{3});
  cut_graphics_at_point(cut, {20.5, 0}, 2, 2);  // covers the late line whole
  EXPECT_TRUE(cut.after_text.empty());
  EXPECT_EQ(cut.polylines.size(), cut.polyline_kinds.size());
}

TEST(DimHelpers, ExtensionLinesAndTicks) {
  doc::DimStyle s = doc::standard_dim_style();
  s.ext_offset = 1;
  s.ext_extend = 2;
  s.fixed_ext = true;
  s.fixed_ext_length = 3;
  auto fixed = extension_line_points({0, 0}, {0, 10}, s, 1);
  ASSERT_TRUE(fixed);
  EXPECT_NEAR((*fixed)[0].y, 7, kEps);
  EXPECT_NEAR((*fixed)[1].y, 12, kEps);
  auto short_one = extension_line_points({0, 0}, {0, 3.5}, s, 1);  // too short for the fixed length
  EXPECT_NEAR((*short_one)[0].y, 1, kEps);
  EXPECT_FALSE(extension_line_points({1, 1}, {1, 1}, s, 1));

  DimMetrics m;
  m.ticks = true;
  m.tick_size = 1;
  DimGraphics up, down;
  EXPECT_EQ(add_arrowhead(m, up, ArrowKind::ClosedFilled, {0, 0}, {0, 1}), 0.0);
  add_arrowhead(m, down, ArrowKind::ClosedFilled, {0, 0}, {0, -1});
  EXPECT_EQ(up.polylines, down.polylines);
  EXPECT_TRUE(up.fills.empty());
  m.ticks = false;
  m.arrow_size = 2;
  DimGraphics blank;
  EXPECT_NEAR(add_arrowhead(m, blank, ArrowKind::ClosedBlank, {0, 0}, {1, 0}), 2, kEps);
  EXPECT_NEAR(add_arrowhead(m, blank, ArrowKind::Origin, {0, 0}, {1, 0}), 1, kEps);
}

TEST(DimLinearLayout, FitAndPlacement) {
  struct Case {
    const char* name;
    std::function<void(doc::DimStyle&, doc::Dimension&)> setup;
    std::function<void(const DimGraphics&)> check;
  };
  const Case cases[] = {
      {"text in the line with a gap, arrows inside",
       [](doc::DimStyle&, doc::Dimension&) {},
       [](const DimGraphics& g) {
         EXPECT_EQ(g.text, "10.0000");
         EXPECT_NEAR(g.measurement, 10, kEps);
         EXPECT_EQ(count_kind(g, 1), 2u);
         EXPECT_EQ(g.second_ext_lines.size(), 1u);
         EXPECT_EQ(g.fills.size(), 2u);
         EXPECT_NEAR(g.text_position.x, 5, kEps);
         EXPECT_NEAR(g.text_position.y, 5, kEps);
         EXPECT_EQ(count_kind(g, 0), 2u);  // the line on both sides of the text
         auto [lo, hi] = line_span(g, 5);
         EXPECT_NEAR(lo, 0, kEps);
         EXPECT_NEAR(hi, 10, kEps);
       }},
      {"ticks need no room and extend the line",
       [](doc::DimStyle& s, doc::Dimension&) { s.tick_size = 0.2; s.dim_line_extend = 0.5; },
       [](const DimGraphics& g) {
         EXPECT_TRUE(g.fills.empty());
         auto [lo, hi] = line_span(g, 5);
         EXPECT_NEAR(lo, -0.5, kEps);
         EXPECT_NEAR(hi, 10.5, kEps);
       }},
      {"both halves suppressed draw no line and no arrowheads",
       [](doc::DimStyle& s, doc::Dimension&) { s.suppress_dim1 = s.suppress_dim2 = true; },
       [](const DimGraphics& g) {
         EXPECT_EQ(count_kind(g, 0), 0u);
         EXPECT_TRUE(g.fills.empty());
       }},
      {"one half suppressed keeps the other half and its arrowhead",
       [](doc::DimStyle& s, doc::Dimension&) { s.suppress_dim1 = true; },
       [](const DimGraphics& g) {
         EXPECT_EQ(g.fills.size(), 1u);
         EXPECT_GE(line_span(g, 5).first, 5 - kEps);
       }},
      {"text above the line by 0.6 of its height plus the gap",
       [](doc::DimStyle& s, doc::Dimension&) { s.text_above = 1; },
       [](const DimGraphics& g) {
         EXPECT_GT(g.text_position.y, 5 + 0.09);
         EXPECT_EQ(count_kind(g, 0), 1u);  // no gap: the text is off the line
       }},
      {"a limits text above the line keeps the gap below its lower limit",
       [](doc::DimStyle& s, doc::Dimension&) {
         s.text_above = 1;
         s.limits = true;
         s.tol_minus = 0.02;
       },
       [](const DimGraphics& g) { EXPECT_GE(lowest_text_point(g), 5 + 0.09 - kEps); }},
      {"a deviation text above the line keeps the gap too",
       [](doc::DimStyle& s, doc::Dimension&) {
         s.text_above = 1;
         s.tolerance = true;
         s.tol_minus = 0.02;
       },
       [](const DimGraphics& g) { EXPECT_GE(lowest_text_point(g), 5 + 0.09 - kEps); }},
      {"a user position is kept",
       [](doc::DimStyle&, doc::Dimension& d) { d.user_text_pos = true; d.text_mid = {3, 9, 0}; },
       [](const DimGraphics& g) {
         EXPECT_NEAR(g.text_position.x, 3, kEps);
         EXPECT_NEAR(g.text_position.y, 9, kEps);
       }},
      {"an aligned dimension of coincident points measures along +x",
       [](doc::DimStyle&, doc::Dimension& d) { d.kind.v = doc::DimKind::Aligned{}; d.p14 = d.p13; },
       [](const DimGraphics& g) { EXPECT_NEAR(g.measurement, 0, kEps); }},
      {"an oblique angle slants the extension lines",
       [](doc::DimStyle&, doc::Dimension& d) { d.marks.oblique = geom::kPi / 4; },
       [](const DimGraphics& g) {
         const auto& ext = g.polylines[0];
         EXPECT_NEAR(ext.back().x - ext.front().x, ext.back().y - ext.front().y, kEps);
       }},
      {"an oblique angle along the line falls back to square extension lines",
       [](doc::DimStyle&, doc::Dimension& d) { d.marks.oblique = 0.0; },
       [](const DimGraphics& g) { EXPECT_NEAR(g.polylines[0].front().x, g.polylines[0].back().x, kEps); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::DimStyle s = doc::standard_dim_style();
    doc::Dimension d = linear({0, 0}, {10, 0}, {0, 5});
    c.setup(s, d);
    c.check(build(d, s));
  }
}

TEST(DimLinearLayout, NarrowDimensions) {
  // 0.5 wide: neither the 4-digit text nor two arrowheads of 0.18 fit between the lines.
  doc::DimStyle s = doc::standard_dim_style();
  DimGraphics fit3 = build(linear({0, 0}, {0.5, 0}, {0, 5}), s);
  EXPECT_GT(fit3.text_position.x, 0.5);  // beyond the second extension line
  EXPECT_GT(line_span(fit3, 5).second, 0.5);  // the line runs out towards it

  s.suppress_outside_arrows = true;
  s.fit = 0;
  DimGraphics bare = build(linear({0, 0}, {0.5, 0}, {0, 5}), s);
  EXPECT_TRUE(bare.fills.empty());
  for (std::size_t i = 0; i < bare.polylines.size(); ++i)
    if (bare.polyline_kinds[i] == 0) {
      for (Vec2 p : bare.polylines[i]) EXPECT_FALSE(p.x > kEps && p.x < 0.5 - kEps) << p.x;
    }
}

TEST(DimAssembly, SharedFinishing) {
  doc::DimStyle s = doc::standard_dim_style();
  s.scale = 0;
  EXPECT_NEAR(build(linear({0, 0}, {10, 0}, {0, 5}), s, 2.0).text_height, 0.36, kEps);
  EXPECT_NEAR(build(linear({0, 0}, {10, 0}, {0, 5}), s, 0.0).text_height, 0.18, kEps);
  DimGraphics fixed = build_dimension_graphics(linear({0, 0}, {10, 0}, {0, 5}), s, 1, {std::nullopt, 0.5, 1});
  EXPECT_NEAR(fixed.text_height, 0.5, kEps);

  // A break on the first extension line cuts it as well as nothing else there.
  doc::Dimension broken = linear({0, 0}, {10, 0}, {0, 5});
  broken.marks.breaks.push_back({{0, 2.5, 0}, 1.0, false});
  DimGraphics b = build(broken);
  EXPECT_EQ(count_kind(b, 1), 3u);

  doc::Dimension insp = linear({0, 0}, {10, 0}, {0, 5});
  insp.marks.inspect = doc::Inspection{0, "", "100%"};
  DimGraphics framed = build(insp);
  // One separator, top, bottom and two rounded ends.
  EXPECT_EQ(framed.after_text.size(), 5u);
  EXPECT_EQ(framed.text, "10.0000  100%");
  insp.marks.inspect = doc::Inspection{1, "", ""};
  EXPECT_EQ(build(insp).after_text.size(), 4u);

  doc::DimStyle boxed = doc::standard_dim_style();
  boxed.text_gap = -0.09;
  boxed.text_fill = 1;
  DimGraphics box = build(linear({0, 0}, {10, 0}, {0, 5}), boxed);
  EXPECT_EQ(box.after_text.size(), 4u);
  EXPECT_EQ(box.text_background.size(), 4u);
  insp.marks.inspect = doc::Inspection{0, "A", ""};
  EXPECT_EQ(build(insp, boxed).after_text.size(), 5u);  // the frame replaces the box

  doc::Dimension blank = linear({0, 0}, {10, 0}, {0, 5});
  blank.text = "  ";
  DimGraphics hidden = build(blank, boxed);
  EXPECT_TRUE(hidden.text.empty());
  EXPECT_TRUE(hidden.text_background.empty());
  EXPECT_TRUE(hidden.after_text.empty());
  EXPECT_EQ(hidden.fills.size(), 2u);

  doc::Dimension rotated = linear({0, 0}, {10, 0}, {0, 5});
  rotated.text_rotation = 0.5;
  EXPECT_NEAR(build(rotated).text_angle, 0.5, kEps);

  doc::Dimension overridden = linear({0, 0}, {10, 0}, {0, 5});
  overridden.overrides = doc::DimOverrides{};
  (*overridden.overrides)["decimals"] = base::JsonValue(nlohmann::json(1));
  (*overridden.overrides)["post"] = base::JsonValue(nlohmann::json::array({7}));  // wrong kind: left out
  (*overridden.overrides)["dimtxt"] = base::JsonValue(nlohmann::json(0.5));  // a variable names its field
  EXPECT_EQ(build(overridden).text, "10.0");
  EXPECT_NEAR(build(overridden).text_height, 0.5, kEps);
}

// Every point of the record's laid-out text: strokes, outline paths and the paths of
// glyphs left to their placements.
std::vector<Vec2> text_points(const DimGraphics& g) {
  std::vector<Vec2> out;
  for (const text::ColourGroup& run : g.text_outlines) {
    for (const text::Path& p : run.outlines.strokes) out.insert(out.end(), p.begin(), p.end());
    for (const auto& glyph : run.outlines.fills)
      for (const text::Path& p : glyph) out.insert(out.end(), p.begin(), p.end());
    for (const text::GlyphPlacement& placed : run.outlines.placements)
      for (const text::Path& p : text::placed_glyph_contours(placed)) out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

TEST(DimAssembly, TextGeometry) {
  // "10.0000" centred on the text position, about as wide and high as it measures.
  const DimGraphics g = build(linear({0, 0}, {10, 0}, {0, 5}));
  ASSERT_EQ(g.text, "10.0000");
  const std::vector<Vec2> pts = text_points(g);
  ASSERT_FALSE(pts.empty());
  geom::Extents e;
  for (Vec2 p : pts) e.add(p);
  EXPECT_NEAR((e.min.x + e.max.x) / 2, g.text_position.x, g.text_height);
  EXPECT_NEAR((e.min.y + e.max.y) / 2, g.text_position.y, g.text_height);
  EXPECT_GT(e.max.x - e.min.x, 3 * g.text_height);
  EXPECT_LT(e.max.y - e.min.y, 2 * g.text_height);

  // Turned with the text: taller than wide.
  doc::Dimension turned = linear({0, 0}, {10, 0}, {0, 5});
  turned.text_rotation = geom::kPi / 2;
  geom::Extents r;
  for (Vec2 p : text_points(build(turned))) r.add(p);
  EXPECT_GT(r.max.y - r.min.y, 3 * g.text_height);
  EXPECT_LT(r.max.x - r.min.x, 2 * g.text_height);

  // No geometry for a blank text, nor when the caller skips it.
  doc::Dimension blank = linear({0, 0}, {10, 0}, {0, 5});
  blank.text = "  ";
  EXPECT_TRUE(build(blank).text_outlines.empty());
  DimTextContext skipped;
  skipped.geometry = DimTextGeometry::Skipped;
  const DimGraphics bare = build_dimension_graphics(linear({0, 0}, {10, 0}, {0, 5}), doc::standard_dim_style(), 1, skipped);
  EXPECT_TRUE(bare.text_outlines.empty());
  EXPECT_EQ(bare.polylines, g.polylines);
}

TEST(DimKinds, TextAndMeasurement) {
  struct Case {
    const char* name;
    std::function<void(doc::Dimension&)> setup;
    double measurement;
    const char* display;
  };
  const Case cases[] = {
      {"radius", [](doc::Dimension& d) { d.kind.v = doc::DimKind::Radius{}; d.defpt = {0, 0, 0}; d.p15 = {3, 4, 0}; },
       5, "R5.0000"},
      {"diameter", [](doc::Dimension& d) { d.kind.v = doc::DimKind::Diameter{}; d.defpt = {-2, 0, 0}; d.p15 = {2, 0, 0}; },
       4, "\xE2\x8C\x80" "4.0000"},
      {"jogged radius",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::Radius{};
         d.defpt = {0, 0, 0};
         d.p15 = {10, 0, 0};
         d.marks.jogged = doc::JoggedRadius{{6, 2, 0}, {8, 1, 0}};
       },
       10, "R10.0000"},
      {"three-point angle",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::Angular3P{};
         d.p15 = {0, 0, 0};
         d.p13 = {5, 0, 0};
         d.p14 = {0, 5, 0};
         d.defpt = {3, 3, 0};
       },
       geom::kPi / 2, "90\xC2\xB0"},
      {"three-point angle on the far side",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::Angular3P{};
         d.p15 = {0, 0, 0};
         d.p13 = {5, 0, 0};
         d.p14 = {0, 5, 0};
         d.defpt = {-3, -3, 0};
       },
       3 * geom::kPi / 2, "270\xC2\xB0"},
      {"two-line angle",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::Angular{};
         d.p13 = {1, 0, 0};
         d.p14 = {5, 0, 0};
         d.p15 = {1, 1, 0};
         d.defpt = {4, 4, 0};
         d.p16 = {3, 1, 0};
       },
       geom::kPi / 4, "45\xC2\xB0"},
      {"two-line angle with its arc point in the reflex part",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::Angular{};
         d.p13 = {1, 0, 0};
         d.p14 = {5, 0, 0};
         d.p15 = {1, 1, 0};
         d.defpt = {4, 4, 0};
         d.p16 = {-3, -1, 0};
       },
       7 * geom::kPi / 4, "315\xC2\xB0"},
      {"three-point angle with coincident rays",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::Angular3P{};
         d.p15 = {0, 0, 0};
         d.p13 = {5, 0, 0};
         d.p14 = {3, 0, 0};
         d.defpt = {0, 4, 0};
       },
       geom::kTau, "360\xC2\xB0"},
      {"ordinate x", [](doc::Dimension& d) { d.kind.v = doc::DimKind::Ordinate{true}; d.p13 = {7, 2, 0}; d.p14 = {8, 6, 0}; },
       7, "7.0000"},
      {"ordinate y", [](doc::Dimension& d) { d.kind.v = doc::DimKind::Ordinate{false}; d.p13 = {7, 2, 0}; d.p14 = {12, 2, 0}; },
       2, "2.0000"},
      {"arc length",
       [](doc::Dimension& d) {
         d.kind.v = doc::DimKind::ArcLength{};
         d.p15 = {0, 0, 0};
         d.p13 = {2, 0, 0};
         d.p14 = {0, 2, 0};
         d.defpt = {2, 2, 0};
       },
       geom::kPi, "\xE2\x8C\x92" "3.1416"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Dimension d;
    c.setup(d);
    DimGraphics g = build(d);
    EXPECT_NEAR(g.measurement, c.measurement, 1e-9);
    EXPECT_EQ(g.display_text, c.display);
    EXPECT_FALSE(g.polylines.empty());
    EXPECT_EQ(g.polylines.size(), g.polyline_kinds.size());
    for (const auto& p : g.polylines) EXPECT_GE(p.size(), 2u);
  }
}

// The extension lines of arc-shaped dimensions: only from a point inside the arc out to
// it, the first one on the first point's ray whichever way the arc runs, and arc-length
// extension lines whatever the style suppresses.
TEST(DimKinds, ArcExtensionLines) {
  auto three_point = [](Vec2 first, Vec2 second, Vec2 arc) {
    doc::Dimension d;
    d.kind.v = doc::DimKind::Angular3P{};
    d.p15 = {0, 0, 0};
    d.p13 = {first.x, first.y, 0};
    d.p14 = {second.x, second.y, 0};
    d.defpt = {arc.x, arc.y, 0};
    return d;
  };
  doc::Dimension arc_length;
  arc_length.kind.v = doc::DimKind::ArcLength{};
  arc_length.p15 = {0, 0, 0};
  arc_length.p13 = {2, 0, 0};
  arc_length.p14 = {0, 2, 0};
  arc_length.defpt = {3, 3, 0};
  doc::DimStyle plain = doc::standard_dim_style(), first_off = plain, both_off = plain;
  first_off.suppress_ext1 = true;
  both_off.suppress_ext1 = both_off.suppress_ext2 = true;
  struct Case {
    const char* name;
    doc::Dimension dim;
    const doc::DimStyle& style;
    std::size_t lines;
    std::function<bool(Vec2)> on_ray;  // where every extension-line point lies
  };
  const double r = std::sqrt(8.0);
  const Case cases[] = {
      {"a point beyond the arc has none, one inside reaches out to it",
       three_point({10, 0}, {0, 1}, {2, 2}), plain, 1,
       [&](Vec2 p) { return std::abs(p.x) < kEps && p.y >= 1 && p.y <= r + 0.2; }},
      {"the first extension line stays on the first ray of a reflex arc",
       three_point({1, 0}, {0, 1}, {-2, -2}), first_off, 1,
       [](Vec2 p) { return std::abs(p.x) < kEps && p.y >= 1; }},
      {"arc length keeps both whatever the style suppresses", arc_length, both_off, 2,
       [](Vec2 p) { return std::abs(p.x) < kEps || std::abs(p.y) < kEps; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DimGraphics g = build(c.dim, c.style);
    EXPECT_EQ(count_kind(g, 1), c.lines);
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
      if (g.polyline_kinds[i] == 1) {
        for (Vec2 p : g.polylines[i]) EXPECT_TRUE(c.on_ray(p)) << p.x << ", " << p.y;
      }
  }

  // The arrowheads follow their points too: with only the first one filled, every filled
  // triangle of a reflex arc lies at the first point's ray, on either side of the arc.
  doc::DimStyle first_filled = plain;
  first_filled.arrow_block2 = "_DOTBLANK";
  for (Vec2 arc : {Vec2{2, 2}, Vec2{-2, -2}}) {
    SCOPED_TRACE(arc.y);
    DimGraphics arrows = build(three_point({1, 0}, {0, 1}, arc), first_filled);
    ASSERT_FALSE(arrows.fills.empty());
    for (const auto& tri : arrows.fills)
      for (Vec2 p : tri) EXPECT_LE(geom::length(p - Vec2{r, 0}), 0.2) << p.x << ", " << p.y;
  }

  // Two parallel lines: the arc is centred on the first line's far end and runs on the
  // arc point's side from the zero direction to the second line's end.
  doc::Dimension parallel;
  parallel.kind.v = doc::DimKind::Angular{};
  parallel.p13 = {0, 0, 0};
  parallel.p14 = {5, 0, 0};
  parallel.defpt = {0, 2, 0};
  parallel.p15 = {5, 2, 0};
  parallel.p16 = {6, 1, 0};
  DimGraphics g = build(parallel);
  EXPECT_NEAR(g.measurement, geom::kPi / 2, 1e-12);
  EXPECT_EQ(g.display_text, "90\xC2\xB0");
  ASSERT_GE(count_kind(g, 0), 1u);
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    if (g.polyline_kinds[i] == 0)
      for (Vec2 p : g.polylines[i]) {
        EXPECT_NEAR(geom::length(p - Vec2{5, 0}), std::sqrt(2.0), 1e-9);
        EXPECT_GE(p.x, 5 - kEps);
        EXPECT_GE(p.y, -kEps);
      }
}

// An ordinate's leader is one straight dimension line with the text beyond its end along
// it; an arc length's text keeps half a text height off the arc whatever its width.
TEST(DimKinds, OrdinateLeaderAndArcLengthText) {
  doc::Dimension ord;
  ord.kind.v = doc::DimKind::Ordinate{true};
  ord.p13 = {7, 2, 0};
  ord.p14 = {9, 6, 0};
  DimGraphics g = build(ord);
  ASSERT_EQ(g.polylines.size(), 1u);
  EXPECT_EQ(g.polyline_kinds[0], 0);
  ASSERT_EQ(g.polylines[0].size(), 2u);
  EXPECT_NEAR(geom::length(g.polylines[0][0] - Vec2{7, 2}), 0, kEps);
  EXPECT_NEAR(geom::length(g.polylines[0][1] - Vec2{9, 6}), 0, kEps);
  const Vec2 along = g.text_position - Vec2{9, 6};
  EXPECT_NEAR(geom::cross(along, Vec2{2, 4}), 0, 1e-9);
  EXPECT_GT(geom::dot(along, Vec2{2, 4}), 0);
  EXPECT_NEAR(g.text_angle, geom::kPi / 2, 1e-12);

  ord.p14 = ord.p13;  // a leader of no length: the text stands above the point, turned upright
  g = build(ord);
  ASSERT_EQ(g.polylines.size(), 1u);
  EXPECT_EQ(g.polylines[0], (std::vector<Vec2>{{7, 2}, {7, 2}}));
  EXPECT_NEAR(g.text_position.x, 7, kEps);
  EXPECT_GT(g.text_position.y, 2);

  doc::Dimension arc;
  arc.kind.v = doc::DimKind::ArcLength{};
  arc.p15 = {0, 0, 0};
  arc.p13 = {2, 0, 0};
  arc.p14 = {-2, 0, 0};
  arc.defpt = {0, 3, 0};
  for (const char* text : {"", "a much longer text than the measurement"}) {
    SCOPED_TRACE(text);
    arc.text = text;
    g = build(arc);
    EXPECT_NEAR(g.text_position.x, 0, 1e-9);
    EXPECT_NEAR(g.text_position.y, 3 + g.text_height / 2 + 0.09, 1e-9);
    EXPECT_NEAR(g.text_angle, 0, 1e-12);
  }
  // The dimension arc comes first, then the first and the second extension line.
  ASSERT_EQ(g.polylines.size(), 3u);
  EXPECT_EQ(g.polyline_kinds, (std::vector<std::uint8_t>{0, 1, 1}));
  EXPECT_NEAR(g.polylines[1].front().x, 2.0625, 1e-9);
  EXPECT_EQ(g.second_ext_lines, (std::vector<std::size_t>{2}));

  // The dimension arc keeps its chords within a thousandth of its radius, and the arc
  // sign stands above the text even when the text is blank.
  doc::DimStyle with_sign = doc::standard_dim_style();
  with_sign.arc_symbol = 1;
  arc.text = " ";
  g = build(arc, with_sign);
  const std::vector<Vec2>* dim_arc = nullptr;
  for (const auto& p : g.polylines)
    if (p.size() > 2 && std::abs(geom::length(p.front()) - 3) < 1e-9) dim_arc = &p;
  ASSERT_NE(dim_arc, nullptr);
  for (std::size_t i = 1; i < dim_arc->size(); ++i) {
    const Vec2 mid = ((*dim_arc)[i - 1] + (*dim_arc)[i]) / 2.0;
    EXPECT_LE(3 - geom::length(mid), 0.003 + 1e-12);
  }
  EXPECT_LT(dim_arc->size(), 49u);  // no finer than the tolerance asks
  EXPECT_FALSE(g.after_text.empty());
}

TEST(DimKinds, DegeneratePointsDrawWhatTheyCan) {
  // Coincident and non-finite points in every kind: the record keeps its invariants.
  const doc::DimKind kinds[] = {{doc::DimKind::Linear{}}, {doc::DimKind::Aligned{}}, {doc::DimKind::Angular{}},
                                {doc::DimKind::Angular3P{}}, {doc::DimKind::Diameter{}}, {doc::DimKind::Radius{}},
                                {doc::DimKind::Ordinate{}}, {doc::DimKind::ArcLength{}}};
  for (double v : {0.0, std::nan(""), HUGE_VAL}) {
    for (const doc::DimKind& k : kinds) {
      doc::Dimension d;
      d.kind = k;
      d.defpt = d.p13 = d.p14 = d.p15 = d.p16 = {v, v, 0};
      d.marks.jog_line = doc::Vec3{v, 0, 0};
      DimGraphics g = build(d);
      EXPECT_EQ(g.polylines.size(), g.polyline_kinds.size());
      for (const auto& p : g.polylines) EXPECT_GE(p.size(), 2u);
      for (std::size_t i : g.after_text) EXPECT_LT(i, g.polylines.size());
    }
  }
}

// The arc sign is flat at both ends and 0.35 of the size high in the middle, along the
// axes it is given.
TEST(DimHelpers, ArcSymbolPoints) {
  const auto pts = arc_symbol_points({10, 5}, {0, 1}, {-1, 0}, 2, 4, 12);
  ASSERT_EQ(pts.size(), 13u);
  EXPECT_NEAR(pts.front().x, 10, 1e-12);
  EXPECT_NEAR(pts.front().y, 3, 1e-12);
  EXPECT_NEAR(pts[6].x, 10 - 0.35 * 4, 1e-12);
  EXPECT_NEAR(pts[6].y, 5, 1e-12);
  EXPECT_NEAR(pts.back().x, 10, 1e-12);
  EXPECT_NEAR(pts.back().y, 7, 1e-12);
}

}  // namespace
}  // namespace quodra::render
