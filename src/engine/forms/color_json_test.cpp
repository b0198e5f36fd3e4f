// Colour, lineweight and transparency forms, and the array readers with their messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/color_json.h"

namespace quodra::engine {
namespace {

using doc::Color;
base::JsonValue J(const char* text) { return base::JsonValue(nlohmann::json::parse(text)); }

TEST(ColorJson, WritesTheFourKinds) {
  std::string s;
  color_write_json(Color::by_layer(), s);
  color_write_json(Color::index(1), s);
  color_write_json(Color::rgb(255, 128, 0), s);
  EXPECT_EQ(s, R"({"kind":"byLayer"}{"kind":"index","value":1}{"kind":"true","value":[255,128,0]})");
  EXPECT_EQ(base::json_text(color_to_json(Color::by_block()).get()), R"({"kind":"byBlock"})");
}

TEST(ColorJson, ReadsObjectsAndSequences) {
  struct Case {
    const char* text;
    std::optional<Color> color;
    const char* message;
  } cases[] = {
      {R"({"value":5,"kind":"index"})", Color::index(5), ""},
      {R"({"kind":"byLayer"})", Color::by_layer(), ""},
      {R"({"kind":"byLayer","value":null,"name":"x"})", Color::by_layer(), ""},
      {R"({"kind":"byLayer","value":0})", {}, "invalid type: integer `0`, expected unit variant Color::ByLayer"},
      {R"({"kind":"index"})", {}, "missing field `value`"},
      {R"({"value":1})", {}, "missing field `kind`"},
      {R"({"kind":"index","value":256})", {}, "invalid value: integer `256`, expected u8"},
      {R"({"kind":"Index","value":1})", {},
       "unknown variant `Index`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"({"kind":true})", {}, "invalid type: boolean `true`, expected variant identifier"},
      {R"({"kind":"true","value":[1,2]})", {}, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {R"(["index",7])", Color::index(7), ""},
      {R"(["true",[255,0,0]])", Color::rgb(255, 0, 0), ""},
      {R"(["byLayer",null])", Color::by_layer(), ""},
      {R"(["byLayer"])", {}, "invalid length 1, expected adjacently tagged enum Color"},
      {R"([])", {}, "invalid length 0, expected adjacently tagged enum Color"},
      {R"(["true","#ff0000"])", {}, "invalid type: string \"#ff0000\", expected tuple struct Rgb"},
      {R"(["ByLayer",null])", {}, "unknown variant `ByLayer`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"(["index",1,2])", {}, "invalid length 3, expected fewer elements in array"},
      {R"(["index",1.0])", {}, "invalid type: floating point `1.0`, expected u8"},
      {R"(7)", {}, "invalid type: integer `7`, expected adjacently tagged enum Color"},
  };
  for (const auto& c : cases) {
    auto r = color_from_json_value(J(c.text));
    if (c.color) {
      ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error();
      EXPECT_EQ(*r, *c.color) << c.text;
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error(), c.message) << c.text;
    }
  }
}

TEST(ArrayReaders, PointPairsAndRgbTriples) {
  EXPECT_EQ(*point_pair_from_json(J("[1,2]")), (doc::Vec2{1, 2}));
  EXPECT_EQ(*point_pair_from_json(J("[1.5,-2]")), (doc::Vec2{1.5, -2}));
  EXPECT_EQ(point_pair_from_json(J("[]")).error(), "invalid length 0, expected an array of length 2");
  EXPECT_EQ(point_pair_from_json(J("[3]")).error(), "invalid length 1, expected an array of length 2");
  EXPECT_EQ(point_pair_from_json(J("[1,2,3]")).error(), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(point_pair_from_json(J(R"([1,"2"])")).error(), "invalid type: string \"2\", expected f64");
  EXPECT_EQ(point_pair_from_json(J("[null,1]")).error(), "invalid type: unit value, expected f64");
  EXPECT_EQ(*rgb_from_json_array(J("[255,0,128]")), (doc::Rgb{255, 0, 128}));
  EXPECT_EQ(rgb_from_json_array(J("[256,0,0]")).error(), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(rgb_from_json_array(J("[-1,0,0]")).error(), "invalid value: integer `-1`, expected u8");
  EXPECT_EQ(rgb_from_json_array(J("[1,2]")).error(), "invalid length 2, expected tuple struct Rgb with 3 elements");
  EXPECT_EQ(rgb_from_json_array(J("[1,2,3,4]")).error(), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(base::json_text(point2_to_json({std::nan(""), 3}).get()), "[null,3.0]");
}

TEST(LineweightJson, WritesAndReads) {
  std::string s;
  lineweight_write_json(doc::Lineweight::mm100(25), s);
  EXPECT_EQ(s, R"({"mm100":25})");
  EXPECT_EQ(*lineweight_from_json_text(R"("default")"), doc::Lineweight::default_weight());
  EXPECT_EQ(*lineweight_from_json_text(R"({"mm100":211})"), doc::Lineweight::mm100(211));
  EXPECT_EQ(lineweight_from_json_text(R"("mm100")").error(), "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(lineweight_from_json_text(R"({"mm100":70000})").error(), "invalid value: integer `70000`, expected u16");
  EXPECT_EQ(lineweight_from_json_text(R"("thin")").error(),
            "unknown variant `thin`, expected one of `byLayer`, `byBlock`, `default`, `mm100`");
  EXPECT_EQ(lineweight_from_json_text(R"({"byLayer":1})").error(), "invalid type: integer `1`, expected unit");
  s.clear();
  transparency_write_json(doc::Transparency::percent(30), s);
  transparency_write_json(doc::Transparency::by_layer(), s);
  EXPECT_EQ(s, R"({"percent":30}"byLayer")");
}

TEST(CommonJson, TenKeysWithoutListsAndTheItemForm) {
  std::string s;
  common_write_json(doc::Common{}, s);
  EXPECT_EQ(s, R"({"layer":"0","color":{"kind":"byLayer"},"linetype":"ByLayer","lineweight":"byLayer","ltscale":1.0,)"
               R"("transparency":"byLayer","visible":true,"thickness":0.0,"extrusion":{"x":0.0,"y":0.0,"z":1.0},)"
               R"("plotStyle":"ByLayer"})");
  EXPECT_EQ(base::json_text(raw_tag_to_json(doc::RawTag{1000, "abc"}).get()), R"({"code":1000,"value":"abc"})");
}

}  // namespace
}  // namespace quodra::engine
