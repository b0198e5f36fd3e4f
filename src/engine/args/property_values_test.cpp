/*
 * Checks the property value readers at the edges of what they accept. Transparencies and integer
 * colours outside their range are expected to be refused, while lineweights are moved to the
 * nearest end, and the cases hold that difference in place. The readers are called directly on
 * JSON values, with no drawing set up.
 */
#include "engine/args/property_values.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::engine {
namespace {

using Json = nlohmann::json;

TEST(PropertyValues, TransparencyTextsAndRange) {
  const doc::Transparency by_block = doc::Transparency::by_block();
  struct Case {
    Json value;
    std::optional<doc::Transparency> expected;
  };
  // 45.5 rounds up to 46, but 90.4 and -0.4 are refused although rounding would bring them to 90
  // and 0.
  const std::vector<Case> cases = {
      {45.5, doc::Transparency::percent(46)}, {"30%", doc::Transparency::percent(30)},
      {"30%%", doc::Transparency::percent(30)}, {"50 %", doc::Transparency::percent(50)},
      {"50% %", std::nullopt},                 {" ByBlock ", by_block},
      {90, doc::Transparency::percent(90)},    {90.4, std::nullopt},
      {-0.4, std::nullopt},                    {true, std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_transparency_value(c.value), c.expected) << c.value;
}

TEST(PropertyValues, ColoursAreIntegersOrTexts) {
  EXPECT_EQ(parse_color_value(0), doc::Color::by_block());
  EXPECT_EQ(parse_color_value(256), doc::Color::by_layer());
  EXPECT_EQ(parse_color_value(12), doc::Color::index(12));
  EXPECT_EQ(parse_color_value("10,20,30"), doc::Color::rgb(10, 20, 30));
  // 1.0 is refused for being a real, even though 1 is a valid index. The last number is the
  // largest 64-bit unsigned value.
  for (const Json& bad : {Json(257), Json(-1), Json(1.0), Json(nullptr), Json(18446744073709551615ull)})
    EXPECT_FALSE(parse_color_value(bad)) << bad;
}

TEST(PropertyValues, LineweightsAreHeldToTheRange) {
  EXPECT_EQ(parse_lineweight_arg(0.3), doc::Lineweight::mm100(30));
  EXPECT_EQ(parse_lineweight_arg(-1), doc::Lineweight::mm100(0));
  EXPECT_EQ(parse_lineweight_arg(5), doc::Lineweight::mm100(211));
  EXPECT_EQ(parse_lineweight_arg("0.35mm"), doc::Lineweight::mm100(35));
  EXPECT_EQ(parse_lineweight_arg("BYBLOCK"), doc::Lineweight::by_block());
  EXPECT_FALSE(parse_lineweight_arg("thick"));
}

}  // namespace
}  // namespace quodra::engine
