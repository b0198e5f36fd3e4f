#include "doc/plotter_config.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quodra::doc {
namespace {

PlotterConfig sample() {
  PlotterConfig c;
  c.name = "Office A3";
  c.description = "laser";
  c.output = PlotOutput::Png;
  c.resolution = 600;
  c.landscape = false;
  c.papers = {{"A3 wide", 420, 297, {5, 5, 5, 5}}, {"Strip", 100, 1000, {0, 0, 0, 0}}};
  c.default_paper = "strip";
  return c;
}

TEST(PlotterConfig, FileTextReadsBackAsWritten) {
  PlotterConfig c = sample();
  auto back = parse_plotter_config(plotter_config_to_json(c));
  ASSERT_TRUE(back) << back.error();
  c.default_paper = "Strip";  // the stored spelling of the paper it names
  EXPECT_EQ(*back, c);
  EXPECT_EQ(plotter_config_to_json(*back), plotter_config_to_json(c));
}

TEST(PlotterConfig, RefusesTextsThatAreNoConfiguration) {
  struct Case {
    std::string_view text;
    std::string_view message_start;
  };
  for (const Case& c : {Case{"{}", "not a Quodra plotter configuration (no `vantelPlotter`)"},
                        {"[1,", "not a Quodra plotter configuration: "},
                        {R"({"vantelPlotter": 7, "name": "x", "output": "pdf"})",
                         "plotter configuration format version 7 is newer than this Quodra reads"},
                        {R"({"vantelPlotter": 1, "name": "  ", "output": "pdf"})", "the plotter configuration has no name"},
                        {R"({"vantelPlotter": 1, "name": "x", "output": "fax"})", "not a Quodra plotter configuration: `output`"},
                        {R"({"vantelPlotter": 1, "name": "x", "output": "pdf", "papers": [{"name": "A"}]})",
                         "not a Quodra plotter configuration: `width`"}}) {
    auto r = parse_plotter_config(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().substr(0, c.message_start.size()), c.message_start) << r.error();
  }
  EXPECT_EQ(parse_plotter_config(std::string(kMaxPlotterConfigBytes + 1, ' ')).error(),
            "the plotter configuration file is too large");
}

TEST(PlotterConfig, NormalisingDropsUnusableAndRepeatedPapers) {
  PlotterConfig c = sample();
  c.resolution = 10;
  c.papers.push_back({" a3 WIDE ", 1, 1, {}});
  c.papers.push_back({"Zero", 0, 10, {}});
  c.papers.push_back({"Wild margins", 10, 10, {-3, 2000, std::nan(""), 1}});
  c.default_paper = "gone";
  normalize_plotter_config(c);
  ASSERT_EQ(c.papers.size(), 3u);
  EXPECT_EQ(c.papers[2].margins, (std::array<double, 4>{0, 1000, 0, 1}));
  EXPECT_EQ(c.default_paper, "A3 wide");
  EXPECT_EQ(c.resolution, 50u);
}

TEST(PlotterConfig, FileNames) {
  EXPECT_EQ(plotter_file_name("Office A3"), "Office A3.plotter.json");
  EXPECT_EQ(plotter_file_name(" a.b/c "), "a_b_c.plotter.json");
  EXPECT_EQ(plotter_file_name("Plotter Ärger (A+B)"), "Plotter Ärger (A+B).plotter.json");
  EXPECT_EQ(plotter_file_name("   "), std::nullopt);
}

TEST(PlotterConfig, PrinterNames) {
  EXPECT_TRUE(is_valid_printer_name({.name = "Office_Laser"}));
  EXPECT_FALSE(is_valid_printer_name({.name = "  "}));
  EXPECT_FALSE(is_valid_printer_name({.name = "bad\tname"}));
  EXPECT_FALSE(is_valid_printer_name({.name = std::string(257, 'p')}));
}

}  // namespace
}  // namespace quodra::doc
