// Background quadrilaterals of multiline texts, and how the dispatcher paints and frames
// them.
#include "render/mtext_background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "render/draw_entity.h"
#include "render/text_boxes.h"

namespace quodra::render {
namespace {

using geom::Vec2;

std::vector<BackgroundQuad> quads_of(const doc::Drawing& d, const doc::MText& m) {
  return mtext_background_quads(d, m, text::layout_mtext_outlines(m.contents, mtext_layout_params(d, m)));
}

doc::MText sample(double scale, double rotation = 0) {
  doc::MText m;
  m.insert = {5, 5, 0};
  m.height = 2;
  m.contents = "ABC";
  m.rotation = rotation;
  m.background = doc::MTextBackground{.mask = 1, .color = doc::Color::index(2), .scale = scale};
  return m;
}

TEST(MTextBackground, MarginsTurnAndColumns) {
  const doc::Drawing d = doc::new_drawing();
  const auto plain = quads_of(d, sample(1.0));
  ASSERT_EQ(plain.size(), 1u);
  const double w = plain[0][1].x - plain[0][0].x, h = plain[0][3].y - plain[0][0].y;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  struct Case { double scale, margin; };
  for (const Case c : {Case{1.5, 1}, {0.5, 0}, {10, 8}}) {
    const auto q = quads_of(d, sample(c.scale));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0][0].x, plain[0][0].x - c.margin, 1e-9) << c.scale;
    EXPECT_NEAR(q[0][2].y, plain[0][2].y + c.margin, 1e-9) << c.scale;
  }

  // Turned a quarter about the insertion point, the box keeps its own width and height.
  const auto turned = quads_of(d, sample(1.0, std::acos(0.0)));
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_NEAR(geom::length(turned[0][1] - turned[0][0]), w, 1e-9);
  EXPECT_NEAR(geom::length(turned[0][3] - turned[0][0]), h, 1e-9);
  EXPECT_NEAR(turned[0][0].x - 5, -(plain[0][0].y - 5), 1e-9);
  EXPECT_NEAR(turned[0][0].y - 5, plain[0][0].x - 5, 1e-9);

  doc::MText two = sample(1.0);
  two.width = 10;
  two.columns = doc::MTextColumns{doc::MTextColumnKind::Static, 2, 2, 5};
  two.contents = "A\\PB\\PC\\PD\\PE\\PF";
  const auto cols = quads_of(d, two);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_LT(cols[0][1].x, cols[1][0].x);  // two boxes with the gutter between
}

std::tuple<std::size_t, std::size_t, std::size_t> fills_and_frames(const doc::MText& m, bool text = true) {
  RenderOptions o;
  o.text = text;
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
  const doc::Drawing d = doc::new_drawing();
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, m});
  std::size_t fills = 0, masks = 0, frames = 0;
  for (const auto& p : ctx.list.primitives) {
    fills += p.kind == PrimitiveKind::Fill;
    masks += p.kind == PrimitiveKind::Mask;
    frames += p.kind == PrimitiveKind::Stroke && p.count == 5;
  }
  return {fills, masks, frames};
}

TEST(MTextBackground, DrawnByMaskBits) {
  doc::MText m = sample(1.5);
  m.contents = "-";  // one stroke of the built-in font, never a five-point one
  // A frame alone paints nothing behind the text; bit 1 paints the drawing's background.
  struct Case { std::uint8_t mask; bool text; std::size_t fills, masks, frames; };
  for (const Case c : {Case{1, true, 1, 0, 0}, {16, true, 0, 0, 1}, {17, true, 1, 0, 1}, {3, true, 0, 1, 0},
                       {17, false, 0, 0, 0}}) {
    m.background->mask = c.mask;
    EXPECT_EQ(fills_and_frames(m, c.text), std::tuple(c.fills, c.masks, c.frames)) << int(c.mask) << " text " << c.text;
  }
  m.background = doc::MTextBackground{.mask = 1};  // no colour of its own: a mask
  EXPECT_EQ(fills_and_frames(m), std::tuple(0u, 1u, 0u));
}

}  // namespace
}  // namespace quodra::render
