#include "doc/plot_style_lookup.h"

#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/plot_style_binary.h"

namespace quodra::doc {
namespace {

TEST(BuiltinPlotStyleTables, ByNameWithTheirStyles) {
  EXPECT_EQ(builtin_plot_style_table(" DEFAULT ")->name, "default.ctb");
  EXPECT_EQ(builtin_plot_style_table("Default.STB")->kind, PlotStyleKind::Named);
  EXPECT_EQ(builtin_plot_style_table("default.pdf"), std::nullopt);
  EXPECT_EQ(builtin_plot_style_table(""), std::nullopt);
  const PlotStyleTable mono = *builtin_plot_style_table("monochrome.ctb");
  ASSERT_EQ(mono.styles.size(), 255u);
  EXPECT_EQ(mono.styles[254].name, "Color_255");
  EXPECT_EQ(mono.styles[254].color, (Rgb{0, 0, 0}));
  EXPECT_TRUE(builtin_plot_style_table("grayscale")->styles[0].grayscale);
  const PlotStyleTable named = *builtin_plot_style_table("default.stb");
  ASSERT_EQ(named.styles.size(), 4u);
  EXPECT_EQ(named.styles[3].lineweight, 50);
  const PlotStyleTable mono_named = *builtin_plot_style_table("monochrome.stb");
  ASSERT_EQ(mono_named.styles.size(), 2u);
  EXPECT_EQ(mono_named.styles[0].color, (Rgb{0, 0, 0}));
  EXPECT_EQ(mono_named.styles[1].screening, 50);
}

TEST(PlotStyleLookup, DrawingTablesComeFirst) {
  Drawing d = new_metric_drawing();
  PlotStyleTable own = *builtin_plot_style_table("default.ctb");
  own.name = "Monochrome.CTB";
  own.description = "mine";
  d.plot_style_tables.push_back(own);
  EXPECT_EQ(resolve_plot_style_table(d, " monochrome.ctb ")->description, "mine");
  EXPECT_EQ(resolve_plot_style_table(d, "NONE"), std::nullopt);
  EXPECT_EQ(resolve_plot_style_table(d, "default.stb")->styles.size(), 4u);
  const std::vector<std::string> names = all_plot_style_table_names(d);
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"Monochrome.CTB", "default.ctb", "grayscale.ctb", "default.stb", "monochrome.stb"}));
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
  EXPECT_EQ(*from_json, table);
  const std::string junk = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
  EXPECT_FALSE(read_plot_style_table(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size())));
}

}  // namespace
}  // namespace quodra::doc
