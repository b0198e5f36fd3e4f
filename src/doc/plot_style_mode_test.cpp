// The plot style names a drawing uses and the named table a layout plots with.
#include "doc/plot_style_mode.h"

#include <gtest/gtest.h>

#include <memory>

#include "doc/block_definition.h"
#include "doc/header_vars.h"
#include "doc/layout.h"
#include "doc/plot_style_lookup.h"
#include "doc/store_walks.h"

namespace quodra::doc {
namespace {

Entity styled(std::uint64_t h, std::string style) {
  Entity e{Handle{h}, {}, Line{}};
  e.common.set_plot_style(std::move(style));
  return e;
}

// The expected list shows the walk order: layers, model space, layouts, blocks, then CPLOTSTYLE.
// Later spellings add nothing, so "thick" is covered by the layer's "Thick", and "ärger" by
// "Ärger", which takes more than ASCII case folding. ByLayer and ByBlock are not listed.
TEST(UsedPlotStyleNames, FirstFormOfEachInWalkOrder) {
  Drawing d = new_drawing();
  d.layouts.clear();
  d.layers.clear();
  for (const char* style : {"Normal", " normal ", "Thick", "ByLayer"}) {
    Layer l;
    l.name = style;
    l.plot_style = style;
    d.layers.push_back(l);
  }
  d.model.upsert(styled(0x100, "NORMAL"));
  d.model.upsert(styled(0x101, "thick"));
  d.model.upsert(styled(0x102, "Ärger"));
  d.model.upsert(styled(0x103, "ärger"));
  DrawingLayout sheet = new_layout("Sheet", 1);
  Viewport vp;
  // A viewport's layer overrides count as references too: ByBlock is dropped, while "Screened" is
  // listed.
  vp.layer_plot_styles = {{"A", "ByBlock"}, {"B", "Screened"}};
  sheet.entities.upsert(Entity{Handle{0x200}, {}, vp});
  d.layouts.push_back(std::move(sheet));
  auto block = std::make_shared<BlockDefinition>();
  block->name = "B";
  block->entities.upsert(styled(0x300, "Style 1"));
  d.blocks.emplace("B", std::move(block));
  set_header_text(d.header, "CPLOTSTYLE", "Draft");
  EXPECT_EQ(used_plot_style_names(d), (std::vector<std::string>{"Normal", "Thick", "Ärger", "Screened", "Style 1", "Draft"}));
  // As an integer CPLOTSTYLE is no style name, so "Draft" goes and the block's style becomes the
  // last entry.
  set_header_var(d.header, "CPLOTSTYLE", std::int64_t{3});
  EXPECT_EQ(used_plot_style_names(d).back(), "Style 1");
}

TEST(LayoutPlotStyleTable, NamedTablesOnlyInTabOrder) {
  // This source knows office.stb alone, so the other table names used below have to resolve
  // without it.
  register_plot_style_source({.list = [] { return std::vector<std::string>{"office.stb"}; },
                              .load = [](std::string_view name) -> std::optional<PlotStyleTable> {
                                if (name != "office.stb") return std::nullopt;
                                return new_named_plot_style_table("office.stb", "from the folder", {});
                              }});
  Drawing d = new_drawing();
  d.layouts.clear();
  EXPECT_EQ(layout_plot_style_table(d, std::nullopt), std::nullopt);
  auto sheet = [&](std::string name, std::int32_t tab, std::string table) {
    DrawingLayout l = new_layout(std::move(name), tab);
    l.plot_settings.plot_style_table = std::move(table);
    d.layouts.push_back(std::move(l));
  };
  sheet("Folder", 3, "office.stb");
  sheet("Colour", 1, "monochrome.ctb");
  // Mono and Plain share tab 2, so the first table in tab order depends on ties keeping the order
  // of insertion.
  sheet("Mono", 2, "monochrome.stb");
  sheet("Plain", 2, "default.stb");
  auto table_of = [&](std::optional<std::string_view> layout) {
    auto t = layout_plot_style_table(d, layout);
    return t ? t->name : std::string("(none)");
  };
  EXPECT_EQ(table_of(std::nullopt), "monochrome.stb");
  // The layout is found, but its table is colour-dependent, so the answer comes from the first
  // named table in tab order.
  EXPECT_EQ(table_of("colour"), "monochrome.stb");
  EXPECT_EQ(table_of("FOLDER"), "office.stb");
  // Layout names are not trimmed here: " Plain" matches no layout and gets the fallback, where
  // "Plain" gets its own table.
  EXPECT_EQ(table_of(" Plain"), "monochrome.stb");
  EXPECT_EQ(table_of("Plain"), "default.stb");
  EXPECT_EQ(plot_style_table_kind(d, " office.stb "), PlotStyleKind::Named);
}

TEST(PlotStyleMode, HeaderThenPageSetupsThenReferences) {
  Drawing d = new_drawing();
  d.layouts.clear();
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::Undecided);
  // With no header value and no page setups, a single entity's style name is enough to decide.
  d.model.upsert(styled(0x100, "Style 1"));
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::Named);
  for (const char* table : {"a.ctb", "b.CTB", "c.ctb"}) {
    DrawingLayout l = new_layout(table, 1);
    l.plot_settings.plot_style_table = table;
    d.layouts.push_back(std::move(l));
  }
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::ColorDependent);
  // The layout keeps its name "b.CTB" and changes only its table, so one named table now outweighs
  // two colour-dependent ones.
  d.layouts[1].plot_settings.plot_style_table = "office.STB";
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::Named);
  // The name to leave out is trimmed and matched without case, which removes the only named table
  // from the count.
  EXPECT_EQ(page_setup_plot_style_mode(d, " B.ctb "), PlotStyleMode::ColorDependent);
  set_header_text(d.header, "PSTYLEMODE", " 1 ");
  EXPECT_EQ(plot_style_mode(d), PlotStyleMode::ColorDependent);
  // An integer other than 0 or 1 settles nothing.
  set_header_var(d.header, "PSTYLEMODE", std::int64_t{2});
  EXPECT_EQ(explicit_plot_style_mode(d), PlotStyleMode::Undecided);
  // "abc" is too short to hold an ending, and the last four characters of "x.ctbx" are "ctbx",
  // without the dot.
  for (const char* name : {"none", " NONE ", "", "abc", "x.ctbx"})
    EXPECT_EQ(plot_style_table_kind(d, name), std::nullopt) << name;
}

}  // namespace
}  // namespace quodra::doc
