// Colour texts, the palette, nearest entries and the JSON forms of colours.
#include "doc/color_names.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::doc {
namespace {

using nlohmann::json;

// Covers each form parse_color takes along with its near misses. The pairs to keep apart are "0"
// and "256", which are read, against "color 0" and "color 256", which are not, and "#FF8000"
// against the refused "ff8000".
TEST(ColorNames, ParseColor) {
  struct Case { const char* text; std::optional<Color> want; };
  const Case cases[] = {
      {" Magenta ", Color::index(6)}, {"BLACK", Color::index(7)}, {"ByLayer", Color::by_layer()},
      {"color 7", Color::index(7)}, {"COLOR    7  ", Color::index(7)}, {"color 0", std::nullopt},
      {"color 256", std::nullopt}, {"color +5", std::nullopt}, {"color7", std::nullopt},
      {"0", Color::by_block()}, {"256", Color::by_layer()}, {"255", Color::index(255)},
      {"257", std::nullopt}, {"123456", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"#FF8000", Color::rgb(255, 128, 0)}, {"ff8000", std::nullopt}, {"255, 128 ,0", Color::rgb(255, 128, 0)},
      {"1,2", std::nullopt}, {"1,2,3,", std::nullopt}, {"1,,3", std::nullopt}, {"-1", std::nullopt},
      {"", std::nullopt}, {"007", Color::index(7)}, {"0256", Color::by_layer()}, {"1,2,256", std::nullopt},
  };
  // The text is printed between quotes so that blanks and the empty case show up in a failure.
  for (const Case& c : cases) EXPECT_EQ(parse_color(c.text), c.want) << '"' << c.text << '"';
}

TEST(ColorNames, HexRgb) {
  EXPECT_EQ(parse_hex_rgb("ff8000"), (Rgb{255, 128, 0}));
  EXPECT_EQ(parse_hex_rgb(" #FF8000 "), (Rgb{255, 128, 0}));
  // One digit short, one too many, a second '#' and a letter past f. The second '#' is refused
  // here, although plot_color_from_value accepts it.
  for (const char* bad : {"#ff800", "#ff80000", "##ff8000", "#gg8000"}) EXPECT_FALSE(parse_hex_rgb(bad)) << bad;
}

// Checks that a shown name, typed in again, gives the same colour. Index 0 is the exception: it is
// shown as "Color 0", which parse_color refuses, so the loop below starts at 1.
TEST(ColorNames, DisplayNamesReadBack) {
  EXPECT_EQ(color_display_name(Color::index(0)), "Color 0");
  EXPECT_EQ(color_display_name(Color::index(8)), "Color 8");
  EXPECT_EQ(color_display_name(Color::index(1)), "Red");
  EXPECT_EQ(color_display_name(Color::rgb(255, 128, 0)), "255,128,0");
  EXPECT_EQ(parse_color("Color 0"), std::nullopt);
  std::vector<Color> all = {Color::by_layer(), Color::by_block(), Color::rgb(1, 2, 3)};
  // The counter is an int because a byte would wrap from 255 to 0 and never reach 256. Indexes 1
  // to 7 come back through their names, the others through "Color N".
  for (int i = 1; i < 256; ++i) all.push_back(Color::index(std::uint8_t(i)));
  for (const Color& c : all) EXPECT_EQ(parse_color(color_display_name(c)), c) << color_display_name(c);
}

TEST(ColorNames, Palette) {
  const auto& p = ACI_PALETTE;
  // The first element of the list below spells out Case so that its type can be deduced; the
  // others can then be bare braces.
  struct Case { int i; Rgb rgb; };
  for (const Case& c : {Case{10, {255, 0, 0}}, {11, {255, 127, 127}}, {15, {153, 76, 76}}, {18, {76, 0, 0}},
                        {21, {255, 159, 127}}, {30, {255, 127, 0}}, {60, {191, 255, 0}}, {150, {0, 127, 255}},
                        {249, {76, 38, 47}}, {250, {51, 51, 51}}, {8, {128, 128, 128}}})
    EXPECT_EQ(p[std::size_t(c.i)], c.rgb) << c.i;
  // Entry 0 is black itself, as the last check of this test shows, but the search covers only 1 to
  // 255. Entry 18, (76,0,0), is nearer than the grey 250, (51,51,51): the squared distances are
  // 5776 and 7803.
  EXPECT_EQ(nearest_aci({0, 0, 0}), 18);
  EXPECT_EQ(nearest_aci({255, 255, 255}), 7);
  // Entries 1 and 10 are both pure red, so this pins the rule that the lower number wins a tie.
  EXPECT_EQ(nearest_aci({255, 0, 0}), 1);
  EXPECT_EQ(nearest_aci({128, 128, 128}), 8);
  EXPECT_EQ(nearest_aci({100, 100, 100}), 251);
  EXPECT_EQ(color_to_aci(Color::by_layer()), 256);
  EXPECT_EQ(color_to_aci(Color::by_block()), 0);
  EXPECT_EQ(color_to_aci(Color::rgb(255, 0, 0)), 1);
  EXPECT_EQ(color_to_aci(Color::index(5)), 5);
  EXPECT_EQ(color_to_aci(Color::index(0)), 7) << "0 would read back as ByBlock";
  // The layer's colour is ByBlock, yet the block's red isn't consulted: resolution ends after one
  // step and gives entry 7, white.
  EXPECT_EQ(color_to_rgb(Color::by_layer(), Color::by_block(), Color::index(1)), (Rgb{255, 255, 255}));
  // With different layer and block colours, these two checks show that ByLayer takes the first and
  // ByBlock the second.
  EXPECT_EQ(color_to_rgb(Color::by_layer(), Color::index(1), Color::index(2)), (Rgb{255, 0, 0}));
  EXPECT_EQ(color_to_rgb(Color::by_block(), Color::index(1), Color::rgb(1, 2, 3)), (Rgb{1, 2, 3}));
  // Index 0 resolves to its own palette entry, black, although color_to_aci turns the same colour
  // into 7, white.
  EXPECT_EQ(color_to_rgb(Color::index(0), Color::index(1), Color::index(1)), (Rgb{0, 0, 0}));
}

TEST(ColorNames, PlotColorFromJson) {
  EXPECT_EQ(rgb_to_json(Rgb{255, 128, 0}), json("#ff8000"));
  EXPECT_TRUE(rgb_to_json(std::nullopt).is_null());
  // The reader strips white space, then every leading '#', then white space again, which is why
  // "##ff8000" and "# ff8000" pass here.
  for (const char* text : {"#FF8000", "ff8000", "##ff8000", "  #ff8000 ", "# ff8000"})
    EXPECT_EQ(*plot_color_from_value(json(text)), (Rgb{255, 128, 0})) << text;
  EXPECT_EQ(*plot_color_from_value(json::array({255, 0, 0})), (Rgb{255, 0, 0}));
  // Null is a successful read that holds no colour, not an error.
  EXPECT_EQ(*plot_color_from_value(json(nullptr)), std::nullopt);
  // Text has a message of its own. The three-digit "#f80" is refused, not widened to six digits.
  for (const char* text : {"#ff80", "#f80", "#ff80001"})
    EXPECT_EQ(plot_color_from_value(json(text)).error(), "colour must be \"#rrggbb\"") << text;
  // Whatever is neither null, text nor a good triple shares one message, including the array whose
  // 256 is out of range.
  for (const json& bad : {json(5), json(true), json::array({255, 0}), json::array({256, 0, 0}), json::object()})
    EXPECT_EQ(plot_color_from_value(bad).error(), "data did not match any variant of untagged enum Any") << bad.dump();
}

TEST(ColorNames, ColorJsonRoundTrips) {
  // Index 0 survives the trip through JSON, though it doesn't survive the one through display
  // text.
  for (const Color& c : {Color::by_layer(), Color::by_block(), Color::index(0), Color::index(42), Color::rgb(9, 8, 7)})
    EXPECT_EQ(*color_from_value(color_to_json(c)), c) << color_to_json(c).dump();
  // Compares the exact text; nlohmann::json keeps object keys sorted, so "kind" comes before
  // "value" whatever order they were set in.
  EXPECT_EQ(color_to_json(Color::rgb(1, 2, 3)).dump(), R"({"kind":"true","value":[1,2,3]})");
}

// Runs the keyed and positional forms through color_from_value. Several cases hold two faults or
// sit on a border, and so fix which check comes first and how null differs from an absent value.
TEST(ColorNames, ColorFromJsonObjectsAndSequences) {
  struct Case {
    const char* text;
    // An empty colour marks a case that must fail; only then is the message compared.
    std::optional<Color> color;
    const char* message;
  } cases[] = {
      {R"({"value":5,"kind":"index"})", Color::index(5), ""},
      {R"({"kind":"byLayer"})", Color::by_layer(), ""},
      {R"({"kind":"byLayer","value":null,"name":"x"})", Color::by_layer(), ""},
      // The keyed kind is an enumeration: a name, or a map of that one name to null.
      {R"({"kind":{"byBlock":null}})", Color::by_block(), ""},
      {R"({"kind":{"index":null},"value":5})", Color::index(5), ""},
      {R"({"kind":{"byBlock":1}})", {}, "invalid type: integer `1`, expected unit"},
      {R"({"kind":{}})", {}, "invalid value: map, expected map with a single key"},
      {R"({"kind":{"index":null,"true":null}})", {}, "invalid value: map, expected map with a single key"},
      {R"({"kind":{"foo":null}})", {}, "unknown variant `foo`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"({"kind":5})", {}, "invalid type: integer `5`, expected string or map"},
      {R"({"kind":true,"value":[1,2,3]})", {}, "invalid type: boolean `true`, expected string or map"},
      {R"({"kind":null})", {}, "invalid type: null, expected string or map"},
      {R"({"kind":"byLayer","value":3})", {}, "invalid type: integer `3`, expected unit variant Color::ByLayer"},
      {R"({"kind":"byBlock","value":[]})", {}, "invalid type: sequence, expected unit variant Color::ByBlock"},
      {R"({"kind":"index"})", {}, "missing field `value`"},
      {R"({"value":1})", {}, "missing field `kind`"},
      {R"({})", {}, "missing field `kind`"},
      {R"({"kind":"index","value":256})", {}, "invalid value: integer `256`, expected u8"},
      {R"({"kind":"index","value":-1})", {}, "invalid value: integer `-1`, expected u8"},
      {R"({"kind":"index","value":7.0})", {}, "invalid type: floating point `7.0`, expected u8"},
      {R"({"kind":"index","value":null})", {}, "invalid type: null, expected u8"},
      {R"({"kind":"index","value":0})", Color::index(0), ""},
      {R"({"kind":"Index","value":1})", {},
       "unknown variant `Index`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"({"kind":"true","value":[255,128,0]})", Color::rgb(255, 128, 0), ""},
      {R"({"kind":"true","value":"#ff8000"})", {}, "invalid type: string \"#ff8000\", expected tuple struct Rgb"},
      {R"({"kind":"true","value":[1,2]})", {}, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {R"({"kind":"true","value":[1,2,3,4]})", {}, "invalid length 4, expected fewer elements in array"},
      {R"({"kind":"true","value":[1,2,"3"]})", {}, "invalid type: string \"3\", expected u8"},
      {R"(["index",7])", Color::index(7), ""},
      {R"(["true",[255,0,0]])", Color::rgb(255, 0, 0), ""},
      {R"(["byLayer",null])", Color::by_layer(), ""},
      {R"(["byLayer"])", {}, "invalid length 1, expected adjacently tagged enum Color"},
      {R"([])", {}, "invalid length 0, expected adjacently tagged enum Color"},
      {R"([{"byLayer":null},null])", {}, "invalid type: map, expected variant identifier"},
      {R"([true,null])", {}, "invalid type: boolean `true`, expected variant identifier"},
      {R"(["ByLayer",null])", {}, "unknown variant `ByLayer`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"(["index",1,2])", {}, "invalid length 3, expected fewer elements in array"},
      {R"(["index",300,2])", {}, "invalid value: integer `300`, expected u8"},
      {R"(7)", {}, "invalid type: integer `7`, expected adjacently tagged enum Color"},
      {R"("byLayer")", {}, "invalid type: string \"byLayer\", expected adjacently tagged enum Color"},
      // Null is described as null wherever it stands.
      {R"(null)", {}, "invalid type: null, expected adjacently tagged enum Color"},
      {R"(["true",[1,null,3]])", {}, "invalid type: null, expected u8"},
      {R"({"kind":"true","value":null})", {}, "invalid type: null, expected tuple struct Rgb"},
      {R"([null,1])", {}, "invalid type: null, expected variant identifier"},
  };
  for (const auto& c : cases) {
    auto r = color_from_value(json::parse(c.text));
    if (c.color) {
      // ASSERT leaves the test here, since the next line may read *r only when there is a value.
      // The streamed r.error() is evaluated only when the assertion fails, which is when an error
      // exists.
      ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error();
      EXPECT_EQ(*r, *c.color) << c.text;
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      // The whole message is compared, so a change of wording in the readers, or in the shared
      // record_read helpers they call, shows up here.
      EXPECT_EQ(r.error(), c.message) << c.text;
    }
  }
}

TEST(ColorNames, LineweightAndTransparencyTexts) {
  // Values on both sides of one millimetre, plus 0 and 5, which come out wrong if the two decimals
  // lose their padding.
  EXPECT_EQ(lineweight_display_name(Lineweight::mm100(25)), "0.25 mm");
  EXPECT_EQ(lineweight_display_name(Lineweight::mm100(211)), "2.11 mm");
  EXPECT_EQ(lineweight_display_name(Lineweight::mm100(0)), "0.00 mm");
  EXPECT_EQ(lineweight_display_name(Lineweight::mm100(5)), "0.05 mm");
  EXPECT_EQ(lineweight_display_name(Lineweight::default_weight()), "Default");
  // The number stands alone, with no percent sign.
  EXPECT_EQ(transparency_display_name(Transparency::percent(40)), "40");
  EXPECT_EQ(transparency_display_name(Transparency::by_block()), "ByBlock");
}

}  // namespace
}  // namespace quodra::doc
