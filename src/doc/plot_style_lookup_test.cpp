/*
 * Checks lookups by name, the conversion from colour-dependent to named tables, and reading and
 * writing in both file forms. The cases start from built-in tables, altering copies where a
 * difference is needed, so no files are required. Where an index or pointer is used next, an
 * ASSERT guards it so that a failure ends the test before a bad access.
 */
#include "doc/plot_style_lookup.h"

#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/plot_style_binary.h"

namespace quodra::doc {
namespace {

// Covers trimming, letter case and the default extension, then one telling property of each
// altered style.
TEST(BuiltinPlotStyleTables, ByNameWithTheirStyles) {
  EXPECT_EQ(builtin_plot_style_table(" DEFAULT ")->name, "default.ctb");
  EXPECT_EQ(builtin_plot_style_table("Default.STB")->kind, PlotStyleKind::Named);
  EXPECT_EQ(builtin_plot_style_table("default.pdf"), std::nullopt);
  EXPECT_EQ(builtin_plot_style_table(""), std::nullopt);
  const PlotStyleTable mono = *builtin_plot_style_table("monochrome.ctb");
  ASSERT_EQ(mono.styles.size(), 255u);
  // Styles count from zero while colours count from one, so index 254 is colour 255.
  EXPECT_EQ(mono.styles[254].name, "Color_255");
  EXPECT_EQ(mono.styles[254].color, (Rgb{0, 0, 0}));
  EXPECT_TRUE(builtin_plot_style_table("grayscale")->styles[0].grayscale);
  const PlotStyleTable named = *builtin_plot_style_table("default.stb");
  ASSERT_EQ(named.styles.size(), 4u);
  // Index 0 is the normal style, followed by Black, Screened 50% and Thick.
  EXPECT_EQ(named.styles[3].lineweight, 50);
  const PlotStyleTable mono_named = *builtin_plot_style_table("monochrome.stb");
  ASSERT_EQ(mono_named.styles.size(), 2u);
  EXPECT_EQ(mono_named.styles[0].color, (Rgb{0, 0, 0}));
  EXPECT_EQ(mono_named.styles[1].screening, 50);
}

TEST(PlotStyleLookup, DrawingTablesComeFirst) {
  Drawing d = new_metric_drawing();
  PlotStyleTable own = *builtin_plot_style_table("default.ctb");
  // The drawing's copy takes a built-in name in other letter case, so the description "mine"
  // reveals which of the two was found.
  own.name = "Monochrome.CTB";
  own.description = "mine";
  d.plot_style_tables.push_back(own);
  EXPECT_EQ(find_plot_style_table(d, " monochrome.ctb ")->description, "mine");
  EXPECT_EQ(find_plot_style_table(d, "NONE"), std::nullopt);
  EXPECT_EQ(find_plot_style_table(d, "default.stb")->styles.size(), 4u);
  const std::vector<std::string> names = plot_style_table_names(d);
  // A lower bound rather than an exact count, since a registered source could append further
  // names.
  ASSERT_GE(names.size(), 5u);
  // The built-in "monochrome.ctb" is absent here because the drawing's spelling already stands for
  // it; the other four keep their listing order.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"Monochrome.CTB", "default.ctb", "grayscale.ctb", "default.stb", "monochrome.stb"}));
  // The drawing's own tables are all offered, even two whose names differ only in case.
  own.name = "MONOCHROME.ctb";
  d.plot_style_tables.push_back(own);
  const std::vector<std::string> both = plot_style_table_names(d);
  ASSERT_GE(both.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + 3),
            (std::vector<std::string>{"Monochrome.CTB", "MONOCHROME.ctb", "default.ctb"}));
}

TEST(CtbToStb, OneStyleForEachDistinctColourStyle) {
  auto plain = ctb_to_stb(*builtin_plot_style_table("default.ctb"), "plain.stb");
  ASSERT_TRUE(plain);
  // All 255 default styles differ in name alone, so they collapse into one group, which makes two
  // styles with the normal one.
  ASSERT_EQ(plain->first.styles.size(), 2u);
  EXPECT_EQ(plain->first.styles[1].description, "Colors 1-255");
  EXPECT_EQ(plain->second, std::vector<std::string>(255, "Style 1"));
  PlotStyleTable two = *builtin_plot_style_table("default.ctb");
  // Indexes 7 to 254 are colours 8 to 255.
  for (int i = 7; i < 255; ++i) two.styles[static_cast<std::size_t>(i)].screening = 40;
  two.styles[3].name = "Renamed";                // a name alone does not part styles
  two.styles[4].description = "Own words";       // a description does
  auto split = ctb_to_stb(two, "two.stb");
  // Three groups plus the normal style: colours 1-4 and 6-7 share the first, colour 5 stands alone
  // through its description, and 8-255 are the screened ones.
  ASSERT_EQ(split->first.styles.size(), 4u);
  EXPECT_EQ(split->first.styles[1].description, "Colors 1-4, 6-7");
  EXPECT_EQ(split->first.styles[2].description, "Own words");
  EXPECT_EQ(split->first.styles[3].description, "Colors 8-255");
  // The list of names has no entry for the normal style, so index 4 is colour 5, whose group was
  // the second to appear.
  EXPECT_EQ(split->second[4], "Style 2");
  EXPECT_EQ(ctb_to_stb(*builtin_plot_style_table("default.stb"), "x.stb"), std::nullopt);
  const int one[] = {9};
  EXPECT_EQ(describe_colors(one), "Color 9");
}

TEST(PlotStyleLookup, ReadsEitherFileForm) {
  const PlotStyleTable table = *builtin_plot_style_table("default.stb");
  const auto binary = write_ctb_stb(table).bytes;
  auto back = read_plot_style_table(binary);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->styles.size(), 4u);
  const std::string json = plot_style_table_to_json(table);
  auto from_json = read_plot_style_table(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
  ASSERT_TRUE(from_json) << from_json.error();
  // The text form has to give back an equal table, while the binary check above compares just the
  // number of styles.
  EXPECT_EQ(*from_json, table);
  // The prefix sends this to the binary reader, but nothing follows the marker, so there is no
  // body to inflate.
  const std::string junk = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
  EXPECT_FALSE(read_plot_style_table(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size())));
}

TEST(PlotStyleLookup, BinaryFormOnlyWhenNothingIsLost) {
  PlotStyleTable table = *builtin_plot_style_table("default.stb");
  const auto binary = plot_style_table_to_binary(table);
  ASSERT_TRUE(binary);
  // The wrapper must pass on the encoder's bytes unchanged when the encoding is complete.
  EXPECT_EQ(*binary, write_ctb_stb(table).bytes);
  // A full list of widths leaves no room for one more.
  table.lineweights.assign(256, 0.0);
  for (std::size_t i = 0; i < 256; ++i) table.lineweights[i] = double(i) * 0.1;
  // Index 3 is Thick. Its new weight would need an entry of its own, and all 256 are taken by
  // steps of 0.1 from 0.0 to 25.5.
  table.styles[3].lineweight = 33;
  EXPECT_FALSE(write_ctb_stb(table).complete);
  EXPECT_FALSE(plot_style_table_to_binary(table));

  // Styles are found ignoring ASCII case, the name as given (not trimmed).
  const PlotStyleTable named = *builtin_plot_style_table("default.stb");
  // The table is kept in a named variable because the returned pointer refers into it.
  ASSERT_NE(find_plot_style(named, "screened 50%"), nullptr);
  EXPECT_EQ(find_plot_style(named, "screened 50%")->name, "Screened 50%");
  EXPECT_EQ(find_plot_style(named, " Black"), nullptr);
  PlotStyle a = named.styles[1], b = a;
  b.name = "Other";
  EXPECT_TRUE(plot_style_eq_except_name(a, b));
  // Description is part of the comparison, unlike the name; this is what keeps colour 5 apart in
  // the conversion test.
  b.description = "x";
  EXPECT_FALSE(plot_style_eq_except_name(a, b));
}

TEST(PlotStyleLookup, TextFilesWithByteOrderMarksOrBadBytes) {
  const std::string json = plot_style_table_to_json(*builtin_plot_style_table("default.stb"));
  auto read = [](const std::string& text) {
    return read_plot_style_table(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  };
  const std::string bom = "\xEF\xBB\xBF";
  // Two marks in a row occur when an already marked text is marked again, so the reader has to
  // strip more than one.
  for (const std::string& marked : {bom + json, bom + bom + json}) {
    auto table = read(marked);
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->styles.size(), 4u);
  }
  // The first text opens with bytes that UTF-8 does not allow, and the second ends in a lead byte
  // with no continuation. Both are refused before the JSON parser sees them, hence the same
  // message.
  for (const std::string& bad : {std::string("\xFF\xFE{"), json + "\xC3"})
    EXPECT_EQ(read(bad).error(), "not a plot style table (neither a binary table nor text)");
  // Without the final underscore the binary prefix does not match. The text is valid UTF-8, so it
  // reaches the JSON parser, and the error is the parser's.
  EXPECT_TRUE(read("PIAFILEVERSION").error().starts_with("not a Quodra plot style table: "));
}

}  // namespace
}  // namespace quodra::doc
