// Colour, lineweight and transparency forms, and the array readers with their messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/color_json.h"

namespace quodra::engine {
namespace {

using doc::Color;
// Pins the exact text of the written forms and the exact wording of the reader errors, so a change
// in key order, number format or message fails here. J parses a literal into the value type that
// the readers take. Writers are checked through a string they append to or through json_text of
// the value they return.
base::JsonValue J(const char* text) { return base::JsonValue(nlohmann::json::parse(text)); }

TEST(ColorJson, WritesTheFourKinds) {
  std::string s;
  color_write_json(Color::by_layer(), s);
  // The same string is used without clearing, so the expected text also shows that writers append
  // and put no comma between values.
  color_write_json(Color::index(1), s);
  color_write_json(Color::rgb(255, 128, 0), s);
  EXPECT_EQ(s, R"({"kind":"byLayer"}{"kind":"index","value":1}{"kind":"true","value":[255,128,0]})");
  EXPECT_EQ(base::json_text(engine::color_to_json(Color::by_block()).get()), R"({"kind":"byBlock"})");
}

TEST(ArrayReaders, PointPairs) {
  EXPECT_EQ(*point_pair_from_json(J("[1,2]")), (doc::Vec2{1, 2}));
  EXPECT_EQ(*point_pair_from_json(J("[1.5,-2]")), (doc::Vec2{1.5, -2}));
  // For a short array the length in the message is the index of the missing element; for a long
  // one it is the full size.
  EXPECT_EQ(point_pair_from_json(J("[]")).error(), "invalid length 0, expected an array of length 2");
  EXPECT_EQ(point_pair_from_json(J("[3]")).error(), "invalid length 1, expected an array of length 2");
  EXPECT_EQ(point_pair_from_json(J("[1,2,3]")).error(), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(point_pair_from_json(J(R"([1,"2"])")).error(), "invalid type: string \"2\", expected f64");
  // The messages call null a "unit value".
  EXPECT_EQ(point_pair_from_json(J("[null,1]")).error(), "invalid type: unit value, expected f64");
  // NaN has no JSON number and becomes null, while the whole number 3 keeps a decimal point.
  EXPECT_EQ(base::json_text(point2_to_json({std::nan(""), 3}).get()), "[null,3.0]");
}

TEST(LineweightJson, WritesAndReads) {
  std::string s;
  lineweight_write_json(doc::Lineweight::mm100(25), s);
  EXPECT_EQ(s, R"({"mm100":25})");
  EXPECT_EQ(*lineweight_from_json_text(R"("default")"), doc::Lineweight::default_weight());
  EXPECT_EQ(*lineweight_from_json_text(R"({"mm100":211})"), doc::Lineweight::mm100(211));
  EXPECT_EQ(lineweight_from_json_text(R"("mm100")").error(), "invalid type: unit variant, expected newtype variant");
  // 70000 is an integer but above 65535, so the value is at fault and not the type.
  EXPECT_EQ(lineweight_from_json_text(R"({"mm100":70000})").error(), "invalid value: integer `70000`, expected u16");
  EXPECT_EQ(lineweight_from_json_text(R"("thin")").error(),
            "unknown variant `thin`, expected one of `byLayer`, `byBlock`, `default`, `mm100`");
  EXPECT_EQ(lineweight_from_json_text(R"({"byLayer":1})").error(), "invalid type: integer `1`, expected unit");
}

TEST(CommonJson, TenKeysWithoutListsAndTheItemForm) {
  std::string s;
  common_write_json(doc::Common{}, s);
  // Comparing the whole text fixes the key order and shows that empty lists leave no key behind.
  EXPECT_EQ(s, R"({"layer":"0","color":{"kind":"byLayer"},"linetype":"ByLayer","lineweight":"byLayer","ltscale":1.0,)"
               R"("transparency":"byLayer","visible":true,"thickness":0.0,"extrusion":{"x":0.0,"y":0.0,"z":1.0},)"
               R"("plotStyle":"ByLayer"})");
  doc::Common seen;
  seen.transparency = doc::Transparency::percent(30);
  // Needed because the writer appends; the first result would otherwise remain in front.
  s.clear();
  common_write_json(seen, s);
  EXPECT_NE(s.find(R"("transparency":{"percent":30})"), std::string::npos) << s;
  EXPECT_EQ(base::json_text(raw_tag_to_json(doc::RawTag{1000, "abc"}).get()), R"({"code":1000,"value":"abc"})");
}

}  // namespace
}  // namespace quodra::engine
