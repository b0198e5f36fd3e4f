// The shared plotting argument readers and error texts.
#include "engine/plotting/plot_args.h"
#include "engine/args/list_arg_readers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::engine {
namespace {

using Kind = OptionalText::Kind;

// Runs read_text_or_null through its three kinds of answer, then its length limit and its refusal
// of a number.
TEST(PlotArgs, TextOrNullClearsOnNullBlankOrTheBareWordObject) {
  struct Case {
    const char* args;
    OptionalText answer;
  };
  // An expected {} is the default OptionalText, Kind::Absent with no text; a missing key and
  // arguments that are an array both give it.
  const Case cases[] = {
      {R"({})", {}},
      {R"([1])", {}},
      {R"({"plotter": null})", {Kind::None, ""}},
      {R"({"plotter": "  "})", {Kind::None, ""}},
      {R"({"plotter": "OBJECT"})", {Kind::None, ""}},
      {R"({"plotter": " Object "})", {Kind::Text, "Object"}},
      {R"({"plotter": " A "})", {Kind::Text, "A"}},
  };
  // Comparing the returned expected with a plain OptionalText also fails the test when the reader
  // gives an error.
  for (const Case& c : cases) EXPECT_EQ(read_text_or_null("plot", nlohmann::json::parse(c.args), "plotter"), c.answer) << c.args;
  EXPECT_EQ(read_text_or_null("plot", {{"plotter", std::string(300, 'x')}}, "plotter")->text, std::string(255, 'x'));
  EXPECT_EQ(read_text_or_null("plot", {{"plotter", 5}}, "plotter").error().text(),
            "invalid parameters for `plot`: `plotter` must be a string or null");
}

TEST(PlotArgs, ErrorTextsAndNames) {
  EXPECT_EQ(paper_not_found_error("plot", "DWG To PDF", "A9").text(),
            "invalid parameters for `plot`: `DWG To PDF` has no paper `A9`");
  EXPECT_EQ(bad_lineweight_error("plotstyle", "lineweight", 2.11).text(),
            "invalid parameters for `plotstyle`: `lineweight` must be 0 (automatic) to 2.11");
  EXPECT_EQ(too_many_styles_error("plotstyle").text(),
            "invalid parameters for `plotstyle`: `styles` must be \"all\" or a list of at most 1024 style names");
  // ".stb" is the shortest name that passes, at exactly four characters; "stb" is one short, and
  // "pens.stb.bak" has the ending in the wrong place.
  for (const char* yes : {"pens.STB", ".stb", "a.Stb"}) EXPECT_TRUE(is_named_plot_style_file(yes)) << yes;
  for (const char* no : {"stb", "pens.ctb", "pens.stb.bak"}) EXPECT_FALSE(is_named_plot_style_file(no)) << no;
  struct Named { std::string name; };
  // Unlike the file ending above, record names are compared with their case, so "pens" does not
  // find "Pens".
  EXPECT_TRUE(list_has_name(std::vector<Named>{{"Pens"}}, "Pens"));
  EXPECT_FALSE(list_has_name(std::vector<Named>{{"Pens"}}, "pens"));
}

}  // namespace
}  // namespace quodra::engine
