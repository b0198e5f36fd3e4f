// Reading the attribute-definition keys of a property change.
#include "engine/blocks/attdef_property_args.h"

#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/draw/draw_call_helpers.h"

namespace quodra::engine {
namespace {

// Runs parse_attdef_args on small JSON objects against a style table that holds only "Standard".
// One test compares the full text of refusals, using attdef_error_of, which gives an empty string
// when parsing succeeds. The other reads the parsed fields to check trimming, conversion and the
// keys that are passed over.
const std::vector<doc::TextStyle> kStyles{doc::TextStyle{.name = "Standard"}};

std::string attdef_error_of(const nlohmann::json& args) {
  auto r = parse_attdef_args(kStyles, args);
  return r ? "" : command_error_text(r.error());
}

TEST(AttdefPropertyArgs, RefusalsNameTheFirstBadKey) {
  // The command name comes from the default argument of parse_attdef_args.
  const std::string p = "invalid parameters for `properties.set`: ";
  // The first case has a bad height as well; only the tag is named, because it is read first and
  // the first refusal returns. The long tag and prompt are each one character over their limit,
  // and 1e12 is the excluded upper bound.
  const struct {
    nlohmann::json args;
    std::string error;
  } cases[] = {
      {{{"tag", "PART NO"}, {"height", 0}}, "An attribute tag can't be empty or contain spaces."},
      {{{"tag", std::string(256, 'A')}}, "An attribute tag can't be longer than 255 characters."},
      {{{"prompt", std::string(257, 'p')}}, "an attribute prompt can't be longer than 256 characters"},
      {{{"style", "nope"}}, "text style `nope` not found"},
      {{{"justify", "XY"}}, "unknown justification `XY`"},
      {{{"justify", "fit"}}, "Align and Fit need two points; use TEXT for them"},
      {{{"height", 1e12}}, "height must be greater than 0"},
      {{{"widthFactor", 100.5}}, "widthFactor must be from 0 to 100"},
      {{{"oblique", 85.01}}, "oblique must be from -85 to 85 degrees"},
  };
  // The arguments are printed on failure to show which row it was.
  for (const auto& c : cases) EXPECT_EQ(attdef_error_of(c.args), p + c.error) << c.args.dump();
}

TEST(AttdefPropertyArgs, ValuesAreTrimmedConvertedOrPassedOver) {
  // The numeric "value" is passed over, so "default" supplies the text. The prompt of 256
  // characters, the width factor 100 and the oblique angle -85 lie exactly on their limits and are
  // accepted.
  auto r = parse_attdef_args(kStyles, {{"tag", "  PART_NO "}, {"prompt", std::string(256, 'p')}, {"value", 5},
                                       {"default", "A"}, {"style", "standard"}, {"justify", " mc "},
                                       {"widthFactor", 100}, {"oblique", -85},
                                       {"rotation", -90}, {"invisible", 1}, {"constant", true}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tag, "PART_NO");
  EXPECT_EQ(r->value, "A");
  // The result has the spelling of the style table, not that of the argument.
  EXPECT_EQ(r->style, "Standard");
  EXPECT_EQ(r->justification, (std::pair{doc::TextHAlign::Center, doc::TextVAlign::Middle}));
  EXPECT_EQ(r->width_factor, 100);
  EXPECT_DOUBLE_EQ(*r->oblique, -85 * std::numbers::pi / 180);
  // -90 degrees wraps to 270, which is 1.5π.
  EXPECT_DOUBLE_EQ(*r->rotation, 1.5 * std::numbers::pi);
  // Checks that the field is absent, not that it is false: the number 1 is no JSON boolean.
  EXPECT_FALSE(r->invisible);
  EXPECT_EQ(r->constant, true);
  EXPECT_EQ(parse_attdef_args(kStyles, {{"rotation", 720}})->rotation, 0.0);
  // An empty string is a value, so "default" is not consulted.
  EXPECT_EQ(parse_attdef_args(kStyles, {{"value", ""}, {"default", "A"}})->value, "");
  // Sizes and angles of another JSON type are passed over, not refused.
  auto typed = parse_attdef_args(kStyles, {{"height", "2.5"}, {"widthFactor", "2"}, {"oblique", "5"},
                                           {"rotation", "90"}});
  ASSERT_TRUE(typed) << typed.error().text();
  EXPECT_FALSE(typed->height);
  EXPECT_FALSE(typed->width_factor);
  EXPECT_FALSE(typed->oblique);
  EXPECT_FALSE(typed->rotation);
  // JSON null is no number and counts as an absent key.
  EXPECT_TRUE(parse_attdef_args(kStyles, {{"widthFactor", nullptr}}));
}

}  // namespace
}  // namespace quodra::engine
