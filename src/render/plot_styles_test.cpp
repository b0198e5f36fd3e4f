// Plot-style mapping in the emitters and the view's choice of table.
#include <gtest/gtest.h>

#include "render/plot_styles.h"
#include "render/render_context.h"
#include "render/render_view.h"

namespace quodra::render {
namespace {

std::shared_ptr<const ResolvedPlotStyles> red_for_index_1() {
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::ColorDependent;
  t->styles.resize(255);
  t->styles[0].color = doc::Rgb{200, 0, 0};
  t->styles[3].screening = 50;
  t->styles[3].end = doc::EndStyle::Round;
  auto r = std::make_shared<ResolvedPlotStyles>();
  r->table = t;
  r->linetypes.resize(255);
  return r;
}

TEST(PlotStyles, ColourDependentMappingAndPendingStyles) {
  doc::Drawing d = doc::new_drawing();
  DrawState ds = top_level_draw_state(d, 1);
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false, red_for_index_1());
  const Vec2 seg[2] = {{0, 0}, {1, 0}};
  // A true colour near pure red maps through index 1.
  emit_styled_polyline(ctx, ds, PackedColor{0, 250, 2, 2, 0}, 0, seg);
  EXPECT_EQ(ctx.list.primitives[0].red, 200);
  EXPECT_TRUE(ctx.list.pending_styles.empty());
  emit_styled_polyline(ctx, ds, PackedColor{0, 0, 255, 0, 3}, 0, seg);
  emit_styled_polyline(ctx, ds, PackedColor{0, 0, 255, 0, 3}, 0, seg);
  // Index 4 (cyan) at screening 50, with a round line end still to apply.
  emit_styled_polyline(ctx, ds, PackedColor{0, 0, 255, 255, 4}, 0, seg);
  EXPECT_EQ(ctx.list.primitives[3].red, 128);  // 255 - 255 * 50 / 100
  ASSERT_EQ(ctx.list.pending_styles.size(), 4u);
  EXPECT_EQ(ctx.list.pending_styles[0], PendingStrokeStyle{});
  EXPECT_EQ(ctx.list.pending_styles[3].end, 3);
}

TEST(PlotStyles, ViewTableChoice) {
  doc::Drawing d = doc::new_drawing();
  RenderOptions o;
  EXPECT_EQ(view_plot_style_table(d, std::nullopt, o, false), nullptr);
  o.plot_style_table = std::make_shared<const doc::PlotStyleTable>();
  EXPECT_NE(view_plot_style_table(d, std::nullopt, o, false), nullptr);
  EXPECT_NE(view_plot_style_table(d, std::nullopt, o, true), nullptr);
  EXPECT_EQ(view_plot_style_table(d, std::nullopt, RenderOptions{}, true), nullptr);
}

}  // namespace
}  // namespace quodra::render
