// The style's text background for dimensions drawn through their block.
#include "render/dim/dim_block_backgrounds.h"

#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "render/render_context.h"
#include "render/render_entity.h"

namespace quodra::render {
namespace {

using geom::Vec2;

doc::Entity in_block(std::uint64_t h, doc::EntityKind k) { return doc::Entity{doc::Handle{h}, doc::default_common(), std::move(k)}; }

doc::Text text_at(Vec2 at, std::string value) {
  doc::Text t;
  t.insert = {at.x, at.y, 0};
  t.height = 1;
  t.value = std::move(value);
  return t;
}

doc::Solid solid(Vec2 a, Vec2 b) {  // an axis-aligned box: corners first, second, fourth, third
  return doc::Solid{{doc::Vec3{a.x, a.y, 0}, {b.x, a.y, 0}, {a.x, b.y, 0}, {b.x, b.y, 0}}};
}

TEST(DimBlockBackgrounds, BoxesLeaveOutMaskedTexts) {
  const doc::Drawing d = doc::new_drawing();
  const auto box = text_box_quad(d, text_at({0, 0}, "12.50"), 0.5);
  ASSERT_TRUE(box);
  const auto tight = *text_box_quad(d, text_at({0, 0}, "12.50"), 0);
  EXPECT_NEAR((*box)[0].x, tight[0].x - 0.5, 1e-9);
  EXPECT_NEAR((*box)[2].y, tight[2].y + 0.5, 1e-9);
  EXPECT_LT(tight[0].x, tight[1].x);  // counter-clockwise from the lower left
  EXPECT_LT(tight[1].y, tight[2].y);
  EXPECT_FALSE(text_box_quad(d, text_at({0, 0}, "  "), 0));
  EXPECT_FALSE(text_box_quad(d, doc::Line{}, 0));

  doc::BlockDefinition b = doc::new_block_definition("*D1");
  doc::store_upsert_entity(b.entities, in_block(1, solid({-1, -1}, {20, 3})));  // covers the first text
  doc::store_upsert_entity(b.entities, in_block(2, solid({50, -1}, {52, 3})));  // half of the second
  doc::store_upsert_entity(b.entities, in_block(3, solid({0, 0}, {0, 0})));     // degenerate
  doc::store_upsert_entity(b.entities, in_block(4, text_at({0, 0}, "12.50")));
  doc::store_upsert_entity(b.entities, in_block(5, text_at({50, 0}, "12.50")));
  for (std::uint64_t h = 6; h < 76; ++h) doc::store_upsert_entity(b.entities, in_block(h, text_at({100.0 + h * 10, 0}, "7")));
  const std::vector<TextQuad> out = dimension_text_backgrounds(d, b, 0.1);
  // The masked one left out, then the half-covered one and the rest up to 64 texts.
  ASSERT_EQ(out.size(), 63u);
  EXPECT_NEAR(out[0][0].x, 49.9, 0.2);
}

// The box follows the ink: digits stand on the baseline, so nothing of the box hangs
// below it; a fitted text is boxed along its two points, whatever its rotation says.
TEST(DimBlockBackgrounds, BoxesFollowTheInkAndTheFittedDirection) {
  const doc::Drawing d = doc::new_drawing();
  const TextQuad flat = *text_box_quad(d, text_at({0, 0}, "12.50"), 0);
  EXPECT_NEAR(flat[0].y, 0, 0.05);
  EXPECT_GT(flat[0].x, -0.05);
  EXPECT_GT(flat[3].y, 0.5);
  EXPECT_LT(flat[3].y, 1.05);

  doc::Text fitted = text_at({0, 0}, "12.50");
  fitted.halign = doc::TextHAlign::Fit;
  fitted.align_pt = doc::Vec3{0, 10, 0};
  fitted.rotation = 1;
  const TextQuad up = *text_box_quad(d, fitted, 0);
  EXPECT_NEAR(up[0].x, up[1].x, 1e-9);  // the first edge runs along the text, straight up
  EXPECT_GT(up[1].y - up[0].y, 5);

  doc::MText mt;
  mt.insert = {10, 0, 0};
  mt.height = 1;
  mt.rotation = geom::kPi / 2;
  mt.contents = "12.50";
  const TextQuad turned = *text_box_quad(d, mt, 0);
  EXPECT_NEAR(turned[0].x, turned[1].x, 1e-9);  // turned a quarter about its insertion point
  EXPECT_GT(turned[1].y, turned[0].y);
}

TEST(DimBlockBackgrounds, TextsAndLinesOverTheText) {
  DimGraphics g;
  g.polylines = {{{0, 0}, {4, 0}}, {{0, 1}, {2, 1}, {4, 1}}};
  g.polyline_kinds = {0, 0};
  g.after_text = {1};
  struct Case { doc::EntityKind kind; bool first; };
  const Case cases[] = {{text_at({0, 0}, "x"), true},          {doc::MText{}, true},
                        {doc::Line{{2, 1, 0}, {4, 1, 0}}, true}, {doc::Line{{4, 1, 0}, {2, 1, 0}}, false},
                        {doc::Line{{0, 0, 0}, {4, 0, 0}}, false}, {doc::Circle{}, false}};
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(is_dimension_text_or_line(cases[i].kind, g), cases[i].first) << i;
}

TEST(DimBlockBackgrounds, DrawnUnderTheTextOfTheBlock) {
  doc::Drawing d = doc::new_drawing();
  doc::BlockDefinition b = doc::new_block_definition("*D1");
  doc::store_upsert_entity(b.entities, in_block(1, doc::Line{{0, 5, 0}, {12.5, 5, 0}}));
  doc::store_upsert_entity(b.entities, in_block(2, text_at({5, 5.2}, "12.50")));
  d.blocks["*D1"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {12.5, 0, 0};
  dim.defpt = {12.5, 5, 0};
  dim.text_mid = {6.25, 5.2, 0};
  dim.block = "*D1";
  const doc::Entity e{doc::Handle{0x40}, doc::default_common(), dim};

  auto primitive_kinds = [&](std::uint8_t fill) {
    for (doc::DimStyle& s : d.dim_styles)
      if (s.name == "Standard") s.text_fill = fill, s.text_fill_color = doc::Color::index(1);
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    render_entity(ctx, top_level_draw_state(d, 0x40), e);
    std::vector<PrimitiveKind> kinds;
    for (const DisplayPrimitive& p : ctx.list.primitives) kinds.push_back(p.kind);
    return kinds;
  };
  const std::vector<PrimitiveKind> plain = primitive_kinds(0);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(std::count(plain.begin(), plain.end(), PrimitiveKind::Mask), 0);
  // Fill 2: one fill in the style's colour, over the dimension line and under the text.
  const std::vector<PrimitiveKind> filled = primitive_kinds(2);
  ASSERT_EQ(filled.size(), plain.size() + 1);
  EXPECT_EQ(filled[0], PrimitiveKind::Stroke);
  EXPECT_EQ(filled[1], PrimitiveKind::Fill);
  EXPECT_EQ(primitive_kinds(1)[1], PrimitiveKind::Mask);
}

}  // namespace
}  // namespace quodra::render
