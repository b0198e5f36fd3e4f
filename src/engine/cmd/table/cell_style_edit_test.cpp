// Cell styles of a table style edited by the structured call and by typed answers.
#include "engine/cmd/table/cell_style_edit.h"

#include <gtest/gtest.h>

#include "doc/header_vars.h"
#include "engine/cmd/table/table_test_support.h"

namespace quodra::engine {
namespace {

struct CellStyleEdit : testing::TableFixture {
  // The reference points into the current drawing, which an accepted edit replaces, so the tests
  // ask for it again after each edit.
  const doc::TableStyle& standard() { return *doc::table_style_by_name(drawing(), "Standard"); }
  // Lists the stored entries in their stored order. Standard styles without an own version do not
  // appear.
  std::vector<std::string> own_names() {
    std::vector<std::string> names;
    for (const doc::CellStyle& c : standard().cell_styles) names.push_back(c.name);
    return names;
  }
  HandlerResult edit(Json args) { return call("tablestyle.cellstyle", args); }
  // Results are dropped on purpose: refused lines are part of the tests and are checked through
  // the history or the style afterwards.
  void type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) (void)submit_typed_line(s, line);
  }
};

constexpr std::string_view kPrefix = "invalid parameters for `tablestyle.cellstyle`: ";

TEST_F(CellStyleEdit, NamesStandardStylesAndDeletion) {
  // The name has spaces and the wrong case, yet it must reach the standard style and be stored as
  // "Header".
  HandlerResult r = edit({{"name", " header "}, {"align", "TL"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["style"], "Standard");
  EXPECT_EQ(own_names(), std::vector<std::string>{"Header"});
  // The answer lists the three standard styles even though just one has a stored entry. Header is
  // at position 1, and "TL" has become code 1.
  ASSERT_EQ((*r)["cellStyles"].size(), 3u);
  EXPECT_EQ((*r)["cellStyles"][1]["align"], 1);
  // Back to the standard value: no override is kept.
  ASSERT_TRUE(edit({{"style", ""}, {"name", "Header"}, {"align", 5}}));
  EXPECT_TRUE(own_names().empty());

  ASSERT_TRUE(edit({{"name", "Data"}, {"textHeight", 0.5}}));
  r = edit({{"name", "Totals"}, {"merge", true}});
  ASSERT_TRUE(r);
  // Position 3 is the first place after the three standard styles.
  EXPECT_EQ((*r)["cellStyles"][3]["name"], "Totals");
  EXPECT_EQ((*r)["cellStyles"][3]["textHeight"], 0.5);  // a copy of the own Data
  EXPECT_EQ(own_names(), (std::vector<std::string>{"Data", "Totals"}));

  // Title has no own version at this point, so this shows that deleting a standard style succeeds
  // with nothing to remove. The next call does remove an entry, with the name in another case.
  ASSERT_TRUE(edit({{"name", "title"}, {"delete", true}}));
  ASSERT_TRUE(edit({{"name", "DATA"}, {"delete", true}}));
  EXPECT_EQ(own_names(), std::vector<std::string>{"Totals"});
  expect_refused("tablestyle.cellstyle", {{"name", "Nope"}, {"delete", true}}, std::string(kPrefix) + "no cell style Nope");
  expect_refused("tablestyle.cellstyle", {{"name", "  "}}, std::string(kPrefix) + "`name` of the cell style is required");
  expect_refused("tablestyle.cellstyle", {{"style", "Other"}, {"name", "Data"}}, std::string(kPrefix) + "no such table style");
  // With no `style` in the call the name comes from CTABLESTYLE, so a variable that names no table
  // style must lead to the same refusal.
  doc::set_header_text(doc::drawing_make_mut(doc().drawing).header, "CTABLESTYLE", "Missing");
  expect_refused("tablestyle.cellstyle", {{"name", "Data"}}, std::string(kPrefix) + "no such table style");
}

TEST_F(CellStyleEdit, AtMostSixtyFourOwnStyles) {
  // S0 to S63 fill the 64 places, which makes S64 the first name too many.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(edit({{"name", "S" + std::to_string(i)}}));
  expect_refused("tablestyle.cellstyle", {{"name", "S64"}}, std::string(kPrefix) + "too many cell styles");
  // Matches the stored S3 without case, so it is an edit and needs no free place.
  ASSERT_TRUE(edit({{"name", "s3"}, {"precision", 4}}));
  ASSERT_TRUE(edit({{"name", "Title"}, {"precision", 4}}));  // accepted, but there is no room to keep it
  const std::vector<std::string> names = own_names();
  EXPECT_EQ(names.size(), 64u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Title"), 0);
}

TEST_F(CellStyleEdit, PropertyValues) {
  struct Case {
    Json args;
    std::string error;  // empty: accepted
  };
  // The cases run in this order against the same Data style, and accepted values add up. The
  // checks after the loop depend on the last accepted value of each property, so moving or adding
  // a case can change them.
  const Case cases[] = {
      {{{"textHeight", 0}}, "invalid textHeight: 0"},
      {{{"textHeight", -1}}, "invalid textHeight: -1"},
      {{{"textHeight", 1e10}}, "invalid textHeight: 10000000000.0"},
      {{{"textHeight", "2"}}, "invalid textHeight: \"2\""},
      {{{"textHeight", nullptr}}, ""},
      {{{"margin", 0}}, ""},
      {{{"margin", 1e9}}, ""},
      {{{"marginV", -0.5}}, "invalid marginV: -0.5"},
      {{{"fill", false}}, ""},
      {{{"fill", " NONE "}}, ""},
      {{{"fill", true}}, "invalid fill true"},
      {{{"fill", "red"}}, ""},
      {{{"textColor", 0}}, "invalid textColor 0"},
      {{{"textColor", 256}}, "invalid textColor 256"},
      {{{"textColor", nullptr}}, "invalid textColor null"},
      {{{"textColor", {{"kind", "index"}, {"value", 3}}}}, ""},
      {{{"align", "Top Left"}}, ""},
      {{{"align", "5"}}, "invalid align \"5\" (TL, TC, TR, ML, MC, MR, BL, BC, BR)"},
      {{{"align", 10}}, "invalid align 10 (TL, TC, TR, ML, MC, MR, BL, BC, BR)"},
      {{{"format", "Number"}}, ""},
      {{{"format", " Money"}}, "invalid format  Money (general, decimal, percent, text)"},
      {{{"precision", 8}}, ""},
      {{{"precision", 9}}, "invalid precision 9 (0..8)"},
      {{{"precision", 3.0}}, "invalid precision 3.0 (0..8)"},
      {{{"precision", "3"}}, "invalid precision \"3\" (0..8)"},
      {{{"merge", "yes"}}, ""},
      {{{"borders", {{"middle", true}}}}, "unknown border middle"},
      {{{"borders", {{"top", {{"color", 0}}}}}}, "invalid border color 0"},
      {{{"borders", {{"top", {{"lineweight", 2.12}}}}}}, "invalid lineweight 2.12"},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    args["name"] = "Data";
    if (c.error.empty()) {
      HandlerResult r = edit(args);
      EXPECT_TRUE(r) << args.dump() << " " << (r ? "" : r.error().text());
    } else {
      expect_refused("tablestyle.cellstyle", args, std::string(kPrefix) + c.error);
    }
  }
  // Refused cases must leave no trace: align is still 1 from "Top Left" after "5" and 10 failed,
  // and precision is still 8 after 9 failed. "red" came after the two cases that removed the fill.
  const doc::CellStyle data = doc::table_cell_style(standard(), "Data");
  EXPECT_EQ(data.fill, doc::Color::index(1));
  EXPECT_EQ(data.text_color, doc::Color::index(3));
  EXPECT_EQ(data.align, 1);
  EXPECT_EQ(data.format, doc::CellFormat::Decimal);
  EXPECT_EQ(data.precision, 8);
  // The later margin of 1e9 replaced the 0, and the refused marginV did not disturb it.
  EXPECT_EQ(data.margin_h, 1e9);
  // "yes" was accepted without an error but is no boolean, so merge stays off.
  EXPECT_FALSE(data.merge);
}

TEST_F(CellStyleEdit, BorderGroupsAndLineweights) {
  // "all" sorts before "top", so the borders are hidden first and then the top one is shown again.
  ASSERT_TRUE(edit({{"name", "Data"}, {"borders", {{"all", false}, {"top", true}}}}));
  doc::CellBorders b = doc::table_cell_style(standard(), "Data").borders;
  EXPECT_TRUE(b.top.visible);
  EXPECT_FALSE(b.bottom.visible || b.left.visible || b.right.visible || b.inside_h.visible || b.inside_v.visible);
  // "Outside" sorts before "all", so "all" wins where both apply.
  ASSERT_TRUE(edit({{"name", "Data"}, {"borders", {{"Outside", {{"lineweight", "0.3mm"}}}, {"all", {{"visible", true}}}}}}));
  b = doc::table_cell_style(standard(), "Data").borders;
  EXPECT_EQ(b.left.lineweight, doc::Lineweight::mm100(30));
  // The inside borders are not part of "Outside", and the "all" member gives no lineweight, so
  // this one keeps its default.
  EXPECT_EQ(b.inside_v.lineweight, doc::Lineweight::by_block());
  EXPECT_TRUE(b.inside_v.visible);

  struct Case {
    Json value;
    std::optional<doc::Lineweight> want;
  };
  // 0.07 lies halfway between 5 and 9 and must take the smaller. 0.55 is 2 away from 53 and 5 away
  // from 60. 2.12 shows that values past the widest are refused, not snapped.
  const Case cases[] = {{0.07, doc::Lineweight::mm100(5)},     {0.25, doc::Lineweight::mm100(25)},
                        {2.11, doc::Lineweight::mm100(211)},   {2.12, std::nullopt},
                        {-0.1, std::nullopt},                  {"ByLayer", doc::Lineweight::by_layer()},
                        {" 0.5 mm ", doc::Lineweight::mm100(50)}, {"thick", std::nullopt},
                        {true, std::nullopt},                  {0.55, doc::Lineweight::mm100(53)}};
  for (const Case& c : cases) EXPECT_EQ(json_value_to_lineweight(c.value), c.want) << c.value.dump();
}

TEST_F(CellStyleEdit, ForwardedFromATableStyleCall) {
  // A copy, so the edits below do not reach the session's drawing.
  doc::Drawing d = drawing();
  // A plain string is not an object, so the call succeeds and does nothing.
  ASSERT_TRUE(apply_cell_style_arg(d, "Standard", {{"cellStyle", "Totals"}}));
  // The inner "Other" must give way to the table style passed as argument; if it were used, the
  // call would fail because no such style exists.
  ASSERT_TRUE(apply_cell_style_arg(d, "standard", {{"cellStyle", {{"style", "Other"}, {"name", "Totals"}}}}));
  EXPECT_TRUE(doc::table_has_cell_style(*doc::table_style_by_name(d, "Standard"), "Totals"));
  auto r = apply_cell_style_arg(d, "Other", {{"cellStyle", {{"name", "Totals"}}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), std::string(kPrefix) + "no such table style");
}

TEST_F(CellStyleEdit, TablesOfTheStyleAreRecalculated) {
  const std::string h = grid(2, 1);
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 1}, {"col", 0}, {"text", "=1/4"}}));
  EXPECT_EQ(table(h).cells[1][0].text, "0.25");
  // No table command follows this edit, so the new text can only come from the recalculation: 0.25
  // as a percentage without decimals is "25%".
  ASSERT_TRUE(edit({{"name", "Data"}, {"format", "percent"}, {"precision", 0}}));
  EXPECT_EQ(table(h).cells[1][0].text, "25%");
}

TEST(TablesUsingStyle, TheNameInAnyCaseModelSpaceFirst) {
  doc::Drawing d = doc::new_drawing();
  d.layouts = {doc::new_layout("Sheet", 1)};
  doc::Table standard, other, upper;
  standard.style = "Standard";
  other.style = "Standard2";
  upper.style = "STANDARD";
  // The table on the sheet is added first, so the expected order shows that model space leads
  // regardless of when a table was added. "Standard2" guards against matching just the start of a
  // name.
  const doc::Handle on_sheet = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::default_common(), upper);
  const doc::Handle in_model = *doc::add_entity(d, doc::Space::model(), doc::default_common(), standard);
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), other));
  EXPECT_EQ(tables_using_style(d, "standard"), (std::vector<doc::Handle>{in_model, on_sheet}));
}

TEST_F(CellStyleEdit, TypedPropertyByProperty) {
  type({"tablestyle.cellstyle"});
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->command->prompt(s).text, "Enter cell style name of table style Standard");
  type({"Totals"});
  // The cell style exists as soon as its name is typed, before any option.
  EXPECT_EQ(own_names(), std::vector<std::string>{"Totals"});
  type({"b", "OFF"});
  EXPECT_FALSE(doc::table_cell_style(standard(), "Totals").borders.right.visible);
  // "no" is not "off", so the borders come back.
  type({"b", "no"});
  EXPECT_TRUE(doc::table_cell_style(standard(), "Totals").borders.right.visible);
  // Feet and inches are read as a distance: 1 * 12 + 6 = 18.
  type({"h", "1'6\""});
  EXPECT_EQ(doc::table_cell_style(standard(), "Totals").text_height, 18);
  // After the refusal the command is back at the option list, which is why the next line can start
  // with "p".
  type({"h", "tall"});
  EXPECT_EQ(s.history.back(), "Requires a number.");
  // 99 is what the command puts in place of text that is no whole number.
  type({"p", "x"});
  EXPECT_EQ(s.history.back(), "invalid precision 99 (0..8)");
  type({"frobnicate"});
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  type({"a", ""});  // Enter at a value prompt changes nothing
  EXPECT_EQ(s.running->command->prompt(s).text, "Enter an option");
  type({""});
  EXPECT_FALSE(s.running);

  // Together with Totals these 63 fill the 64 places, so the name typed next is refused.
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(edit({{"name", "S" + std::to_string(i)}}));
  type({"tablestyle.cellstyle", "S64"});
  ASSERT_GE(s.history.size(), 2u);
  // At the name prompt the refusal is shown in full, prefix included, and the command then cancels
  // itself, so the message is second to last.
  EXPECT_EQ(s.history[s.history.size() - 2], std::string(kPrefix) + "too many cell styles");
  EXPECT_EQ(s.history.back(), "*Cancel*");
  EXPECT_FALSE(s.running);
}

}  // namespace
}  // namespace quodra::engine
