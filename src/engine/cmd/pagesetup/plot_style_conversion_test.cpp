// CONVERTPSTYLES: a drawing switched between colour-dependent and named plot styles.
#include <gtest/gtest.h>

#include "doc/entity_edits.h"
#include "doc/plot_style_lookup.h"
#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/pagesetup/plot_style_conversion.h"
#include "engine/plotting/plot_style_manager_args.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using testing::error_of;

// Each test edits the fixture's drawing directly through `edit()`, then runs the command by `call`
// or by typing and reads the drawing again.
struct ConvertPlotStyles : testing::SessionFixture {
  // A colour-dependent table where colour 1 prints heavy, and the named table made from
  // it: "Style 1" for the heavy colour, "Style 2" for the plain ones.
  void add_tables() {
    doc::PlotStyleTable ctb;
    ctb.name = "pens.ctb";
    // Style i sits at position i - 1, so colour 1 is the first entry and colour 255 the last.
    for (int i = 1; i <= 255; ++i) {
      doc::PlotStyle s;
      s.name = "Color_" + std::to_string(i);
      // The lineweight is the one difference between colour 1 and the rest, so it alone separates
      // the two styles that the tests expect.
      if (i == 1) s.lineweight = 70;
      ctb.styles.push_back(s);
    }
    doc::PlotStyleTable stb;
    stb.name = "pens.stb";
    stb.kind = doc::PlotStyleKind::Named;
    stb.styles = {doc::normal_plot_style()};
    doc::PlotStyle plain, heavy;
    heavy.name = "Style 1";
    plain.name = "Style 2";
    heavy.lineweight = 70;
    stb.styles.push_back(heavy);
    stb.styles.push_back(plain);
    // The assignment replaces the whole list, so the drawing holds just these two tables
    // afterwards.
    edit().plot_style_tables = {ctb, stb};
  }
  // Adds a line and then overrides its colour. The handle stays good across a conversion, so a
  // test can look the entity up again and read its new plot style.
  doc::Handle colored(doc::Color c, std::string layer = "0") {
    doc::Handle h = line(0, 0, 1, 1, std::move(layer));
    (void)doc::edit_entity(edit(), h, [&](doc::Entity& e) { e.common.color = c; });
    return h;
  }
};

// The refused calls come first, while the drawing is still colour-dependent. The conversion to
// named styles follows, and the way back starts from its result.
TEST_F(ConvertPlotStyles, ToNamedAndBack) {
  add_tables();
  doc::ensure_layer(edit(), "Red");
  for (doc::Layer& l : edit().layers)
    if (l.name == "Red") l.color = doc::Color::index(1);
  // Only the second layout gets a table here, so a call without `from` has to search the layouts
  // to find its source.
  edit().layouts[1].plot_settings.plot_style_table = "pens.ctb";
  edit().page_setups.push_back(doc::PageSetup{"Kept", {}, false});
  // One object for each rule: a plain index, ByBlock, a true colour close to but not equal to red,
  // and an index that shares the plain style.
  doc::Handle red = colored(doc::Color::index(1)), block = colored(doc::Color::by_block()),
              truecolor = colored(doc::Color::rgb(250, 2, 2)), green = colored(doc::Color::index(3));

  EXPECT_EQ(error_of(call("convertpstyles", Json{{"to", "colour-dependent"}})),
            "invalid parameters for `convertpstyles`: `to` must be named or colorDependent");
  // "CTB" is understood as a mode, so this call gets as far as the check against the drawing's
  // present mode, unlike the hyphenated word above.
  EXPECT_EQ(error_of(call("convertpstyles", Json{{"to", "CTB"}})),
            "invalid parameters for `convertpstyles`: the drawing already uses colour-dependent plot styles");
  // A `to` that is not text is not refused as a bad mode. The call goes on as a change to named
  // styles and stops at the absent `table`.
  EXPECT_EQ(error_of(call("convertpstyles", Json{{"to", 3}})),
            "invalid parameters for `convertpstyles`: `table` (the named plot style table to convert to) is required");
  // "none" is looked up like any table name in this direction. It stands for no table only on the
  // way back, further down.
  EXPECT_EQ(error_of(call("convertpstyles", Json{{"table", "none"}})),
            "invalid parameters for `convertpstyles`: no plot style table `none`");
  EXPECT_EQ(error_of(call("convertpstyles", Json{{"table", "pens.ctb"}})),
            "invalid parameters for `convertpstyles`: `pens.ctb` is a colour-dependent table: pick a named (.stb) table");

  // Letter case and outer spaces do not matter in the arguments, and the result gives the table's
  // own spelling, "pens.stb".
  auto r = call("convertpstyles", Json{{"to", "Named"}, {"table", " PENS.STB "}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["from"], "pens.ctb") << "the first layout in tab order with a colour-dependent table";
  EXPECT_EQ((*r)["table"], "pens.stb");
  EXPECT_EQ(entity(red)->common.plot_style(), "Style 1");
  EXPECT_EQ(entity(truecolor)->common.plot_style(), "Style 1") << "a true colour takes its nearest index";
  EXPECT_EQ(entity(green)->common.plot_style(), "Style 2");
  EXPECT_EQ(entity(block)->common.plot_style(), "ByBlock");
  EXPECT_EQ(doc::layer_by_name(drawing(), "Red")->plot_style, "Style 1");
  EXPECT_EQ(drawing().layouts[0].plot_settings.plot_style_table, "pens.stb") << "every layout";
  EXPECT_EQ(drawing().page_setups[0].settings.plot_style_table, "") << "a named setup without a table keeps none";
  EXPECT_EQ(doc::header_text_or(drawing().header, "CPLOTSTYLE", ""), "ByLayer");
  // The ByBlock line counts too, although its style is a special name and not one from the table.
  EXPECT_EQ((*r)["objects"], 4);

  // Back: styles go, viewport overrides go, named tables give way.
  doc::Viewport v;
  // The id must differ from 1, the id that `floating_viewport` in viewport_props.cpp leaves out.
  v.id = 2;
  v.height = v.view_height = 10;
  v.layer_plot_styles = {{"Red", "Style 2"}};
  doc::Handle vp = *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), v);
  // Without `to` the call goes to the other mode, here from named back to colour-dependent.
  auto back = call("convertpstyles", Json{{"table", "none"}});
  ASSERT_TRUE(back) << error_of(back);
  EXPECT_EQ((*back)["mode"], "colorDependent");
  EXPECT_EQ((*back)["table"], nullptr);
  EXPECT_EQ(entity(red)->common.plot_style(), "ByLayer");
  EXPECT_TRUE(entity(vp)->kind.get_if<doc::Viewport>()->layer_plot_styles.empty());
  EXPECT_EQ(drawing().layouts[0].plot_settings.plot_style_table, "");
  // The four objects are the lines made at the start; the viewport added since then is not
  // counted.
  EXPECT_EQ((*back)["message"],
            "The drawing now uses colour-dependent plot styles: 3 layers and 4 objects lost their named styles.");
}

// With equal plotting, a search for the first style that plots alike would give all three lines
// the same answer. Three different results show that the table's own record of colour to style
// decides.
TEST_F(ConvertPlotStyles, ATableConvertedFromTheSourceGivesEachColourItsOwnStyle) {
  // Colours 1 and 2 plot alike but are described apart, so the named table made from
  // the colour-dependent one keeps a style for each; each colour takes its own.
  doc::PlotStyleTable ctb;
  ctb.name = "pens.ctb";
  for (int i = 1; i <= 255; ++i) {
    doc::PlotStyle s;
    s.name = "Color_" + std::to_string(i);
    if (i == 1) s.description = "red pen";
    if (i == 2) s.description = "yellow pen";
    ctb.styles.push_back(s);
  }
  doc::PlotStyleTable stb = doc::ctb_to_stb(ctb, "pens.stb")->first;
  edit().plot_style_tables = {ctb, stb};
  doc::Handle one = colored(doc::Color::index(1)), two = colored(doc::Color::index(2)),
              three = colored(doc::Color::index(3));
  // This test gives no layout the source table, so `from` names it.
  auto r = call("convertpstyles", Json{{"table", "pens.stb"}, {"from", "pens.ctb"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(entity(one)->common.plot_style(), "Style 1");
  EXPECT_EQ(entity(two)->common.plot_style(), "Style 2");
  EXPECT_EQ(entity(three)->common.plot_style(), "Style 3");
}

// The same typed command asks two different questions: for a table while the drawing is
// colour-dependent, and for a yes or no once it uses named styles.
TEST_F(ConvertPlotStyles, TypedAsksForTheTableOrToConfirm) {
  add_tables();
  colored(doc::Color::index(1));
  type("CONVERTPSTYLES");
  type("?");
  // The drawing's named table, then the built-in ones.
  ASSERT_GE(s.history.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(s.history.end() - 3, s.history.end()),
            (std::vector<std::string>{"  pens.stb", "  default.stb", "  monochrome.stb"}));
  // A picked point is no answer to the table question. The command reports it and keeps running,
  // so the Enter below still reaches the same prompt.
  click(1, 1);
  EXPECT_EQ(last_echo(), "Invalid input.");
  // Enter accepts the offered table, which the message below shows to be pens.stb, the drawing's
  // own.
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "The drawing now uses named plot styles from pens.stb: 0 layers and 1 objects were given styles.");

  type("CONVERTPSTYLES");
  enter();
  EXPECT_FALSE(s.running);
  // Mode 0 is named and 1 is colour-dependent. The fallback of -1 makes an absent header variable
  // fail the check instead of passing for either.
  EXPECT_EQ(doc::header_int_or(drawing().header, "PSTYLEMODE", -1), 0) << "Enter on the question changes nothing";
  type("CONVERTPSTYLES");
  type("Y");
  EXPECT_EQ(doc::header_int_or(drawing().header, "PSTYLEMODE", -1), 1);
}

TEST(NamedStyleForColor, ASameNamedStyleWinsOnlyWhenItPlotsAlike) {
  doc::PlotStyleTable source = new_color_dependent_table("pens.ctb", "");
  ASSERT_EQ(source.styles.size(), 255u);
  EXPECT_EQ(source.styles.front().name, "Color_1");
  EXPECT_EQ(source.styles.back().name, "Color_255");
  source.styles[0].lineweight = 50;
  doc::PlotStyleTable target;
  target.kind = doc::PlotStyleKind::Named;
  target.styles.resize(3);
  target.styles[0].name = "Heavy";  // the map's name, but plotting thin
  target.styles[1].name = "Thick";
  target.styles[1].lineweight = 50;
  // The description takes no part in whether two styles plot alike, so "Thick" still matches
  // colour 1.
  target.styles[1].description = "differs only here";
  target.styles[2].name = "Thin";
  // Entry k belongs to colour k + 1, and the lower-case names must still find "Heavy" and "Thin".
  const std::vector<std::string> map{"heavy", "thin"};
  // Colour 1 maps to "heavy", but that style lacks the lineweight of 50. The search then goes
  // through the target in order and stops at "Thick".
  EXPECT_EQ(named_style_for_color(1, source, map, target), "Thick");
  // "Heavy" also plots like colour 2 and stands earlier in the table, so this result shows that
  // the mapped name is tried before the search.
  EXPECT_EQ(named_style_for_color(2, source, map, target), "Thin");
  target.styles[2].pen = 3;  // the map's name no longer plots alike: the first that does
  EXPECT_EQ(named_style_for_color(2, source, map, target), "Heavy");
  // Now no target style matches colour 2: two have pen 3 and "Thick" has the lineweight of 50.
  // "Normal" comes back even though this target holds no style of that name.
  target.styles[0].pen = 3;
  EXPECT_EQ(named_style_for_color(2, source, map, target), "Normal");
  // Colours count from 1, so 0 has no source style to compare with.
  EXPECT_EQ(named_style_for_color(0, source, map, target), "Normal");
  // The styles of a named table do not stand for colours, so the result is "Normal" although the
  // first one still plots like "Thick".
  source.kind = doc::PlotStyleKind::Named;
  EXPECT_EQ(named_style_for_color(1, source, {}, target), "Normal");
}

TEST(PlotStyleNameForColor, IndexTrueAndByColoursAgainstTheList) {
  std::vector<std::string> names;
  for (int i = 1; i <= 255; ++i) names.push_back("S" + std::to_string(i));
  const std::vector<std::string> three{"A", "B", "C"};
  using doc::Color;
  // The rows hold their list by reference, so both lists must be declared before the table and
  // outlive it.
  const struct {
    const std::vector<std::string>& names;
    Color color;
    std::string want;
  } cases[] = {
      {names, Color::index(1), "S1"},   {names, Color::index(255), "S255"},  {three, Color::index(5), "ByLayer"},
      {three, Color::index(0), "ByLayer"}, {three, Color::by_block(), "ByBlock"}, {three, Color::by_layer(), "ByLayer"},
      {names, Color::rgb(255, 0, 0), "S1"},
  };
  // The wanted name is added to the message so that a failing row can be told from the others.
  for (const auto& c : cases) EXPECT_EQ(plot_style_name_for_color(c.names, c.color), c.want) << c.want;
}

}  // namespace
}  // namespace quodra::engine
