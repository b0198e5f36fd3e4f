/*
 * Checks the argument readers and the JSON form of plot styles and tables, comparing error texts
 * in full so that a changed wording fails. The name cases form one table run through both name
 * readers; the JSON test uses a fresh colour-dependent table and a hand-filled style.
 */
#include "engine/plotting/plot_style_manager_args.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/forms/plot_record_json.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

// Both readers get the same arguments, which shows where they part: only the table reader accepts
// the table key, and the limits are 255 and 100 characters. A numeric name lets the table key take
// over, but a blank one is refused even beside a valid table.
TEST(PlotStyleManagerArgs, TableAndPlotterNames) {
  struct Case {
    json args;
    std::string table;    // empty: refused
    std::string plotter;  // empty: refused
  } cases[] = {
      {{{"name", "  monochrome.ctb "}}, "monochrome.ctb", "monochrome.ctb"},
      {{{"table", "x.stb"}}, "x.stb", ""},
      {{{"name", 5}, {"table", "x.stb"}}, "x.stb", ""},
      {{{"name", "   "}, {"table", "x.stb"}}, "", ""},
      {json::object(), "", ""},
      {json::array(), "", ""},
      {{{"name", std::string(300, 'n')}}, std::string(255, 'n'), std::string(100, 'n')},
  };
  for (const Case& c : cases) {
    auto t = plot_style_table_name_arg(c.args);
    if (c.table.empty())
      EXPECT_EQ(t.error().text(), "invalid parameters for `stylesmanager`: `name` (the table) is required") << c.args.dump();
    else
      EXPECT_EQ(t.value(), c.table) << c.args.dump();
    auto p = plotter_name_arg(c.args);
    if (c.plotter.empty())
      EXPECT_EQ(p.error().text(), "invalid parameters for `plottermanager`: `name` (a plotter name) is required");
    else
      EXPECT_EQ(p.value(), c.plotter) << c.args.dump();
  }
}

TEST(PlotStyleManagerArgs, LineEnd) {
  using E = doc::EndStyle;
  EXPECT_EQ(read_plot_style_end({{"end", "round"}}).value(), E::Round);
  EXPECT_EQ(read_plot_style_end({{"end", {{"diamond", nullptr}}}}).value(), E::Diamond);
  EXPECT_EQ(read_plot_style_end(json::object()).value(), std::nullopt);
  EXPECT_EQ(read_plot_style_end(json::array()).value(), std::nullopt);
  // An explicit null is refused although a missing key is accepted, and an object passes only with
  // a null value, so {"round": 1} fails.
  for (const json& bad : {json("Round"), json(nullptr), json(3), json({{"round", 1}}), json::array({"round"})})
    EXPECT_EQ(read_plot_style_end({{"end", bad}}).error().text(),
              "invalid parameters for `stylesmanager`: `end` must be object, butt, square, round or diamond")
        << bad.dump();
}

TEST(PlotRecordJson, DefaultsAreLeftOut) {
  doc::PlotStyleTable t = new_color_dependent_table("mine.ctb", "");
  ASSERT_EQ(t.styles.size(), 255u);
  json j = plot_style_table_json(t);
  // Colour numbers start at 1, so index 254 holds Color_255; an object with just the name shows
  // that default settings are not written.
  EXPECT_EQ(j["styles"][254], (json{{"name", "Color_255"}}));
  EXPECT_EQ(j["description"], "");
  EXPECT_EQ(j["kind"], "colorDependent");
  for (const char* k : {"scaleFactor", "applyScaleFactor", "lineweights", "lineweightsInInches"}) EXPECT_FALSE(j.contains(k)) << k;

  // Screening 0 and adaptive false are expected in the result: a value is not dropped merely for
  // being zero or false.
  doc::PlotStyle s;
  s.name = "Red";
  s.color = doc::Rgb{255, 0, 0};
  s.screening = 0;
  s.fill = doc::FillStyle::SquareDots;
  s.join = doc::JoinStyle::Bevel;
  s.adaptive = false;
  EXPECT_EQ(plot_style_json(s), (json{{"name", "Red"}, {"color", "#ff0000"}, {"screening", 0}, {"fill", "squareDots"},
                                      {"join", "bevel"}, {"adaptive", false}}));
  t.scale_factor = 0.5;
  EXPECT_EQ(plot_style_table_json(t)["scaleFactor"], 0.5);
}

}  // namespace
}  // namespace quodra::engine
