// List arguments read element by element: what each reader accepts, the first bad
// element ending the read, and the callers' limits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/args/json_value_texts.h"
#include "engine/args/list_arg_readers.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

// Reads the elements in order and throws on the first error with its text, so a refused element
// ends the test with that message instead of leaving a shorter list to compare.
template <class T>
std::vector<T> read_layouts(const json& list, auto&& read) {
  std::vector<T> out;
  for (const json& e : list) {
    auto v = read(e);
    if (!v) throw std::runtime_error(v.error().text());
    out.push_back(*v);
  }
  return out;
}

TEST(ListArgReaders, LayoutNames) {
  doc::Drawing d;
  d.layouts.push_back(doc::DrawingLayout{});
  d.layouts.back().name = "Layout1";
  auto pagesetup = [&](const json& e) { return pagesetup_layout_element(e, d); };
  EXPECT_EQ(read_layouts<std::string>(json{"Model", "layout1", " model "}, pagesetup),
            (std::vector<std::string>{"Model", "Layout1", "Model"}));
  struct Case {
    json element;
    bool plot;  // else pagesetup
    const char* error;
  };
  // The blanks around ` model ` stop the plot reader from taking it as the model, so it is looked
  // up as a layout and quoted with its blanks in the error. The pagesetup reader above gives
  // "Model" for the same text.
  const Case cases[] = {
      {" model ", true, "invalid parameters for `plot`: no layout ` model `"},
      {5, false, "invalid parameters for `pagesetup`: `layouts` must be a list of layout names or \"all\""},
      {"Layout9", false, "invalid parameters for `pagesetup`: no layout `Layout9`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element.dump());
    auto r = c.plot ? plot_layout_element("plot", c.element, d) : pagesetup_layout_element(c.element, d);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), c.error);
  }
  EXPECT_EQ(publish_layout_element(json(5), d).error().text(),
            "invalid parameters for `publish`: `layouts` must be a list of layout names");
  EXPECT_EQ(*page_setup_name_element(json(" A3 ")), " A3 ");
  // Each inner pair starts with a text, so the braces build an object, not an array. Its keys are
  // kept sorted, which is why "a" comes first although "b" is written first.
  auto setups = publish_page_setups_arg(json{{"b", "Two"}, {"a", "One"}});
  ASSERT_TRUE(setups.has_value());
  EXPECT_EQ(setups->front(), (std::pair<std::string, std::string>{"a", "One"}));
  EXPECT_EQ(publish_page_setups_arg(json{{"a", 1}}).error().text(),
            "invalid parameters for `publish`: `pageSetups` maps sheet names to page setup names");
}

TEST(ListArgReaders, NumbersStylesAndHandles) {
  EXPECT_EQ(*lineweights_arg(json{0, 100, 0.25}), (std::vector<double>{0, 100, 0.25}));
  const std::string weights = "invalid parameters for `stylesmanager`: `lineweights` must be a list of at most 256 lineweights, 0 to 100 mm";
  // Braces around one number make a one-element array, while json(1) is the bare number. The 257
  // ones are each valid, so their count alone refuses them, and "x" shows that a good first
  // element does not save the list.
  for (const json& bad : {json{100.01}, json{-1}, json{0, "x"}, json(json::array_t(257, 1)), json(1)})
    EXPECT_EQ(lineweights_arg(bad).error().text(), weights) << bad.dump().substr(0, 40);

  // Too many bulges are cut to the first 10000 rather than refused, unlike the 257 lineweights
  // above.
  auto bulges = bulges_arg("vpclip", json(json::array_t(12000, 0.5)));
  ASSERT_TRUE(bulges.has_value());
  EXPECT_EQ(bulges->size(), 10000u);
  EXPECT_EQ(bulges_arg("vpclip", json{1e7}).error().text(), "invalid parameters for `vpclip`: `bulges` must be finite numbers");
  EXPECT_EQ(bulges_arg("vpclip", json(1)).error().text(), "invalid parameters for `vpclip`: `bulges` must be an array of numbers");

  doc::PlotStyleTable table;
  table.styles.resize(2);
  table.styles[0].name = "Normal";
  table.styles[1].name = "Bold";
  // The results are positions in the table, not names: " normal" matches styles[0] and "BOLD"
  // matches styles[1].
  EXPECT_EQ(*plot_style_indexes_arg(json{" normal", "BOLD"}, table, "mono.stb"), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(*plot_style_indexes_arg(json(" ALL "), table, "mono.stb"), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(plot_style_indexes_arg(json{"Normal", "Thin"}, table, "mono.stb").error().text(),
            "invalid parameters for `stylesmanager`: `mono.stb` has no style `Thin`");
  EXPECT_EQ(plot_style_indexes_arg(json{1}, table, "mono.stb").error().text(),
            "invalid parameters for `stylesmanager`: `styles` must be \"all\" or a list of at most 1024 style names");

  // The text "1A" is hexadecimal, 26 in decimal, but the number 42 is taken as it is, not as the
  // hexadecimal digits 42 (which would be 66).
  EXPECT_EQ(*region_handles_arg(json::parse(R"(["1A", 42, " +1a "])"), "from"),
            (std::vector<doc::Handle>{doc::Handle{0x1A}, doc::Handle{42}, doc::Handle{0x1A}}));
  // The message quotes the element as dump() writes it, so a refused text appears inside its JSON
  // quotes.
  for (const char* bad : {R"(["1A.5"])", R"(["++1A"])", R"(["-1A"])", "[-3]", "[1.5]", "[null]"})
    EXPECT_EQ(region_handles_arg(json::parse(bad), "remove").error().text(),
              "invalid parameters for `subtract`: `remove`: " + json::parse(bad)[0].dump() + " is not a handle");
  EXPECT_EQ(region_handles_arg(json("1A"), "from").error().text(),
            "invalid parameters for `subtract`: `from` (array of handles) is required");
}

}  // namespace
}  // namespace quodra::engine

// The expected exponents are shorter than those of nlohmann's dump(), which writes 1e+20 and
// 1.5e-07. Texts gain no quotes, so the ones around q belong to the text itself. The second
// argument limits how many values are given, and an object gives an empty list.
TEST(JsonValueTexts, StringsBareAndOtherValuesInTheProgramsJsonForm) {
  const nlohmann::json row = nlohmann::json::parse(R"(["A", 1.5, 1e20, 1.5e-7, true, null, "\"q\"", [1, 2]])");
  EXPECT_EQ(quodra::engine::json_values_as_texts(row, 200),
            (std::vector<std::string>{"A", "1.5", "1e20", "1.5e-7", "true", "null", "\"q\"", "[1,2]"}));
  EXPECT_EQ(quodra::engine::json_values_as_texts(row, 2), (std::vector<std::string>{"A", "1.5"}));
  EXPECT_TRUE(quodra::engine::json_values_as_texts(nlohmann::json::object(), 200).empty());
}
