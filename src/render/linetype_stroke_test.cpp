// Linetype strokes: dash pieces and dots, adaptive fitting, and texts along the chain.
#include "render/linetype_stroke.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/linetype_text.h"
#include "doc/header_vars.h"
#include "render/render_context_for_tests.h"
#include "text/font_catalog.h"

namespace quodra::render {
namespace {

TEST(LinetypeStroke, PiecesDotsAndFitting) {
  const std::array<Vec2, 2> chain{Vec2{0, 0}, Vec2{10, 0}};
  // Dash 1, dot, gap 1: five dashes and five dots over 10 units.
  auto pieces = dash_points(chain, {1, 0, -1}, 0);
  std::size_t dots = 0;
  for (const auto& p : pieces) dots += p.size() == 1;
  EXPECT_EQ(dots, 5u);
  EXPECT_EQ(pieces.size(), 10u);
  // A pattern shorter than the pixel draws solid; one of a pixel or more is dashed.
  EXPECT_EQ(dash_points(chain, {0.5, -0.5}, 1.1).size(), 1u);
  EXPECT_EQ(dash_points(chain, {0.5, -0.5}, 0.6).size(), 10u);
  // 100000 repeats of a fine pattern draw solid; 45000 still dash.
  EXPECT_EQ(dash_points(chain, {0.00005, -0.00005}, 0).size(), 1u);
  EXPECT_GT(dash_points(chain, {0.00011, -0.00011}, 0).size(), 40000u);

  struct Case { DashPattern dashes; double length, factor; };
  for (const Case& c : {Case{{0.5, -0.25}, 10, 10 / 10.25}, {{0.5, -0.25}, 1e6, 1.0}, {{}, 10, 1.0}, {{0, 0}, 10, 1.0}})
    EXPECT_NEAR(adaptive_dash_factor(c.dashes, c.length), c.factor, 1e-12) << c.length;

  doc::Drawing d = doc::new_drawing();
  RenderContext ctx = fresh();
  DashPattern dashes{1, 0, -1};
  StrokeBundle b;
  b.dashes = &dashes;
  stroke_with_linetype(ctx, top_level_draw_state(d, 1), b, chain);
  EXPECT_EQ(count(ctx, PrimitiveKind::Point), 5u);
  EXPECT_EQ(count(ctx, PrimitiveKind::Stroke), 5u);
  RenderContext plain = fresh();
  b.dashes = nullptr;
  b.adaptive = true;
  stroke_with_linetype(plain, top_level_draw_state(d, 1), b, chain);
  EXPECT_EQ(plain.list.primitives.size(), 1u);
}

doc::Linetype with_text(std::string text, bool absolute = false, double y_offset = 0) {
  doc::Linetype lt;
  lt.name = "T";
  lt.elements = {{std::nullopt, std::nullopt, 1.0}, {text, "Standard", -0.5, 0.2, 0, 0, y_offset, std::nullopt, absolute},
                 {std::nullopt, std::nullopt, -0.5}};
  return lt;
}

Vec2 centre(const text::TextOutlines& o) {
  geom::Extents e;
  for (const auto& s : o.strokes)
    for (Vec2 p : s) e.add(p);
  return (e.min + e.max) * 0.5;
}

TEST(LinetypeText, PlacementAlongTheChain) {
  doc::Drawing d = doc::new_drawing();
  const std::array<Vec2, 2> along{Vec2{0, 0}, Vec2{10, 0}};
  EXPECT_TRUE(linetype_text_glyphs(d, along, with_text("  "), 1, 0).empty());
  EXPECT_EQ(linetype_text_glyphs(d, along, with_text("A"), 1, 0).size(), 5u);
  EXPECT_TRUE(linetype_text_glyphs(d, std::array<Vec2, 2>{Vec2{0, 0}, Vec2{100, 0}}, with_text("A"), 0.0005, 0).empty());
  EXPECT_TRUE(linetype_text_glyphs(d, along, with_text("A"), 1, 2.5).empty());  // pattern under a pixel

  // Up a vertical chain: relative rotation turns the text, absolute keeps it level.
  const std::array<Vec2, 3> up{Vec2{0, 0}, Vec2{0, 0}, Vec2{0, 10}};  // a zero-length first segment
  auto turned = linetype_text_glyphs(d, up, with_text("HH"), 1, 0);
  auto level = linetype_text_glyphs(d, up, with_text("HH", true), 1, 0);
  ASSERT_FALSE(turned.empty());
  ASSERT_FALSE(level.empty());
  auto span = [](const text::TextOutlines& o) {
    geom::Extents e;
    for (const auto& s : o.strokes)
      for (Vec2 p : s) e.add(p);
    return e.max - e.min;
  };
  EXPECT_GT(span(turned[0]).y, span(turned[0]).x);
  EXPECT_GT(span(level[0]).x, span(level[0]).y);

  // A y offset moves the text to the left of the direction of travel.
  auto left = linetype_text_glyphs(d, along, with_text("A", false, 2.5), 1, 0);
  auto plain = linetype_text_glyphs(d, along, with_text("A"), 1, 0);
  EXPECT_NEAR(centre(left[0]).y - centre(plain[0]).y, 2.5, 1e-9);

  // Texts reach the display list only when text is drawn.
  doc::Linetype lt = with_text("A");
  DashPattern dashes{1, -0.5, -0.5};
  StrokeBundle b;
  b.dashes = &dashes;
  b.linetype = &lt;
  RenderOptions off;
  off.text = false;
  RenderContext without = fresh(off), with = fresh();
  stroke_with_linetype(without, top_level_draw_state(d, 1), b, along);
  stroke_with_linetype(with, top_level_draw_state(d, 1), b, along);
  EXPECT_EQ(without.list.primitives.size(), 5u);
  EXPECT_GT(with.list.primitives.size(), 5u);
}

// A linetype's texts are drawn as any text: in an outline font their glyphs follow
// TEXTFILL (contours with the stroke's width when it is 0), and in plot output every
// filled glyph leaves its glyph record.
TEST(LinetypeText, DrawnAsAnyText) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle style;
  style.name = "Outline";
  style.font = "DejaVu Sans";
  d.text_styles.push_back(style);
  doc::Linetype lt = with_text("H");
  lt.elements[1].style = "Outline";
  DashPattern dashes{1, -0.5, -0.5};
  StrokeBundle b;
  b.dashes = &dashes;
  b.linetype = &lt;
  b.width = 0.5f;
  const std::array<Vec2, 2> along{Vec2{0, 0}, Vec2{10, 0}};
  auto drawn = [&](std::optional<std::int64_t> textfill, bool plot) {
    if (textfill) doc::set_header_var(d.header, "TEXTFILL", doc::HeaderValue{*textfill});
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), plot);
    stroke_with_linetype(ctx, top_level_draw_state(d, 1), b, along);
    return ctx;
  };
  const RenderContext filled = drawn(std::nullopt, true);
  EXPECT_EQ(count(filled, PrimitiveKind::Stroke), 5u);  // the dashes
  EXPECT_EQ(count(filled, PrimitiveKind::Fill), 5u);    // one H per dash
  EXPECT_EQ(filled.list.glyphs.size(), 5u);
  const RenderContext outlined = drawn(0, false);
  EXPECT_EQ(count(outlined, PrimitiveKind::Fill), 0u);
  std::size_t wide = 0;
  for (const DisplayPrimitive& p : outlined.list.primitives) wide += p.kind == PrimitiveKind::Stroke && p.width == 0.5f;
  EXPECT_EQ(wide, 10u);  // the dashes and an H contour per dash
}

}  // namespace
}  // namespace quodra::render
