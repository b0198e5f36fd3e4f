// Plot-style mapping in the emitters and the view's choice of table.
#include <gtest/gtest.h>

#include "render/plot_styles.h"
#include "render/render_context.h"
#include "render/render_entity.h"
#include "doc/header_vars.h"
#include "doc/entity/mline_geometry.h"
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

std::shared_ptr<const ResolvedPlotStyles> named_styles(std::vector<std::string> names) {
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::Named;
  for (std::string& n : names) t->styles.push_back(doc::PlotStyle{.name = std::move(n)});
  t->styles.back().color = doc::Rgb{200, 0, 0};
  auto r = std::make_shared<ResolvedPlotStyles>();
  r->table = t;
  r->linetypes.resize(t->styles.size());
  return r;
}

TEST(PlotStyles, NamedStyleOfAnEntity) {
  doc::Drawing d = doc::new_drawing();
  doc::Layer walls = doc::new_layer("Walls");
  walls.plot_style = "Blue";
  d.layers.push_back(walls);
  const auto table = named_styles({"Normal", "Red", "Blue"});
  struct Case {
    std::string plot_style, layer;
    std::optional<std::uint32_t> inherited;
    std::optional<std::string> inherited_layer, viewport_style;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"ByLayer", "Walls", {}, {}, {}, 2},
      {"", "Walls", {}, {}, {}, 2},  // no name is ByLayer
      {" red ", "0", {}, {}, {}, 1},
      {"Missing", "0", {}, {}, {}, 0},  // a name the table lacks plots as Normal
      {"ByLayer", "Gone", {}, {}, {}, 0},
      {"ByLayer", "Walls", {}, {}, "RED", 1},  // the viewport's style for the layer wins
      {"ByLayer", "0", {}, "Walls", {}, 2},   // layer 0 inside a reference on Walls
      {"ByBlock", "0", 1, {}, {}, 1},
      {"ByBlock", "0", {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    DrawState ds = top_level_draw_state(d, 1);
    ds.inherited_named_style = c.inherited;
    ds.inherited_layer = c.inherited_layer;
    if (c.viewport_style) ds.layer_plot_styles = {{"WALLS", *c.viewport_style}};
    doc::Common common = doc::default_common();
    common.set_plot_style(c.plot_style);
    common.layer = c.layer;
    EXPECT_EQ(entity_named_plot_style(*table, ds, common), c.expected) << c.plot_style << " on " << c.layer;
  }
  doc::Common missing = doc::default_common();
  missing.set_plot_style("Missing");
  EXPECT_EQ(entity_named_plot_style(*named_styles({"Red"}), top_level_draw_state(d, 1), missing), std::nullopt);
}

// A ByBlock entity in a block plots with the style of the reference that shows it.
TEST(PlotStyles, ByBlockStyleComesFromTheReference) {
  doc::Drawing d = doc::new_drawing();
  doc::BlockDefinition b = doc::new_block_definition("B");
  doc::Common inner = doc::default_common();
  inner.set_plot_style("ByBlock");
  doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), inner, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["B"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  doc::Entity ref{*doc::take_handle(d), doc::default_common(), doc::Insert{.block = "B"}};
  ref.common.set_plot_style("Red");
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), true, named_styles({"Normal", "Red"}));
  render_entity(ctx, top_level_draw_state(d, ref.handle.value), ref);
  ASSERT_EQ(ctx.list.primitives.size(), 1u);
  EXPECT_EQ(ctx.list.primitives[0].red, 200);
}

// A plot style's linetype replaces the pattern only: it is drawn at the entity's own
// linetype scale, LTSCALE included.
TEST(PlotStyles, StyleLinetypeKeepsTheLinetypeScale) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {1, -1}));
  doc::set_header_var(d.header, "LTSCALE", doc::HeaderValue{2.0});
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::ColorDependent;
  t->styles.resize(255);
  t->styles[6].linetype = "DASHED";
  t->styles[6].adaptive = false;
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), true, linetype_patterns_for(d, t));
  render_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, doc::Line{{0, 0, 0}, {8, 0, 0}}});
  EXPECT_EQ(ctx.list.primitives.size(), 2u);  // 0-2 and 4-6
}

// A plot style's linetype draws its texts too: a line under it shows what the same
// linetype shows as the line's own.
TEST(PlotStyles, StyleLinetypeCarriesItsTexts) {
  doc::Drawing d = doc::new_drawing();
  doc::Linetype fence;
  fence.name = "FENCE";
  fence.elements = {{std::nullopt, std::nullopt, 1.0},
                    {"o", "Standard", -0.5, 0.2, 0, 0, 0, std::nullopt, false},
                    {std::nullopt, std::nullopt, -0.5}};
  d.linetypes.push_back(fence);
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::ColorDependent;
  t->styles.resize(255);
  t->styles[6].linetype = "fence";
  t->styles[6].adaptive = false;
  const doc::Line line{{0, 0, 0}, {10, 0, 0}};
  RenderContext styled = new_render_context(std::make_shared<const RenderOptions>(), true, linetype_patterns_for(d, t));
  render_entity(styled, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, line});
  doc::Common own;
  own.linetype = "FENCE";
  RenderContext plain = new_render_context(std::make_shared<const RenderOptions>(), true);
  render_entity(plain, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, own, line});
  EXPECT_GT(plain.list.primitives.size(), 5u);  // 5 dashes and the texts' strokes
  EXPECT_EQ(styled.list.primitives.size(), plain.list.primitives.size());
  EXPECT_EQ(styled.list.vertices, plain.list.vertices);
}

// A multiline's elements take the plot style of their own colour: a style that dashes
// red dashes the red element and leaves the element of the multiline's colour solid.
TEST(PlotStyles, MultilineElementsTakeTheLinetypeOfTheirColour) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {1, -1}));
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::ColorDependent;
  t->styles.resize(255);
  t->styles[0].linetype = "DASHED";
  t->styles[0].adaptive = false;
  doc::MLineStyle style = doc::standard_mline_style();
  style.elements[0].color = doc::Color::index(1);
  const doc::MLine ml = doc::new_mline(style, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), true, linetype_patterns_for(d, t));
  render_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, ml});
  std::size_t red = 0, other = 0;
  for (const auto& p : ctx.list.primitives) (p.red == 255 && p.green == 0 ? red : other) += 1;
  EXPECT_EQ(red, 5u);  // 0-1, 2-3, 4-5, 6-7, 8-9
  EXPECT_EQ(other, 1u);
}

// A style's linetype name: solid in any case draws solid, a name found in the drawing or
// among the built-in linetypes gives its pattern, one found nowhere leaves the object's.
TEST(PlotStyles, StyleLinetypeNames) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("Fence", "", {2, -1}));
  struct Case {
    std::optional<std::string> name;
    std::optional<DashPattern> resolved;
  };
  const Case cases[] = {{std::nullopt, std::nullopt},
                        {"SOLID", DashPattern{}},
                        {"fence", DashPattern{2, -1}},
                        {"NO-SUCH-LINETYPE", std::nullopt}};
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::ColorDependent;
  for (const Case& c : cases) t->styles.emplace_back().linetype = c.name;
  t->styles.emplace_back().linetype = "hidden";
  const auto r = linetype_patterns_for(d, t);
  ASSERT_EQ(r->linetypes.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(r->linetypes[i], cases[i].resolved) << i;
  ASSERT_TRUE(r->linetypes.back());
  EXPECT_FALSE(r->linetypes.back()->empty());  // the built-in HIDDEN
}

// A style that sets only a lineweight leaves colour 7 as colour 7.
TEST(PlotStyles, LineweightOnlyStyleKeepsTheColour) {
  auto t = std::make_shared<doc::PlotStyleTable>();
  t->kind = doc::PlotStyleKind::ColorDependent;
  t->styles.resize(255);
  t->styles[6].lineweight = 250;
  ResolvedPlotStyles r{t, std::vector<std::optional<DashPattern>>(255)};
  const PackedColor white{1, 255, 255, 255, 7};
  const auto [color, width] = apply_plot_style(r, white, std::nullopt, 0.25f, true);
  EXPECT_EQ(color, white);
  EXPECT_FLOAT_EQ(width, 2.11f);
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
