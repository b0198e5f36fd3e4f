// Real-number text, compact writing and strict equality of JSON values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/json_text.h"

namespace quodra::base {
namespace {

TEST(JsonRealText, ShortestRoundTripWithFractionOrExponent) {
  // The rows bracket the switch to exponent form at both ends: 1e15 is still written with all its
  // digits while 1e16 is not, and 0.0001 stays in fixed form while 1e-7 does not.
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},        {0.1, "0.1"},         {1e16, "1e16"},     {1e15, "1000000000000000.0"},
      {-0.0, "-0.0"},      {0.0, "0.0"},         {2.5, "2.5"},       {1.5707963267948966, "1.5707963267948966"},
      {1e-7, "1e-7"},      {1.5e-7, "1.5e-7"},   {0.0001, "0.0001"}, {123456.789, "123456.789"},
      {1.5e300, "1.5e300"}, {-12.0, "-12.0"},    {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_real_text(c.v), c.text) << c.v;
    // std::stod throws on "null", so only finite values are read back. Since -0.0 == 0.0, the sign
    // of zero is pinned by the text comparison alone.
    if (std::isfinite(c.v)) { EXPECT_EQ(std::stod(json_real_text(c.v)), c.v); }
  }
}

TEST(JsonText, ValueKeysInByteOrderOrderedInInsertionOrder) {
  nlohmann::json v = nlohmann::json::object();
  v["type"] = "x";
  v["b"] = 1;
  v["a"] = -2;
  v["Z"] = 1e16;
  // 'Z' (0x5A) sorts before 'a' (0x61), so the key inserted last comes out first.
  EXPECT_EQ(json_text(v), R"({"Z":1e16,"a":-2,"b":1,"type":"x"})");
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["type"] = "x";
  o["b"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(json_text(o), R"({"type":"x","b":null})");
}

// The layout of the JSON library's own pretty form, with our reals: 1e-7, not 1e-07.
TEST(JsonText, PrettyTextPutsEachMemberOnALine) {
  const nlohmann::json v = {{"a", {1, "x", nullptr, true}}, {"b", nlohmann::json::object()},
                            {"c", nlohmann::json::array()}, {"d", {{"e", {{"f", -3}}}}}};
  // This value holds no reals, so the library's own dump can serve as the expected text; reals are
  // checked against a literal below.
  EXPECT_EQ(json_pretty_text(v, 2), v.dump(2));
  EXPECT_EQ(json_pretty_text(nlohmann::json{{"m", {1e-7, 210.0, 0.1}}}, 2),
            "{\n  \"m\": [\n    1e-7,\n    210.0,\n    0.1\n  ]\n}");
}

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8) {
  std::string out;
  // The length counts bytes: the pair C3 A9 is valid UTF-8 and passes through, while the lone FF
  // at the end becomes EF BF BD, which is U+FFFD.
  append_json_string(out, std::string("a\"b\\c\n\x01\xC3\xA9\xFF", 10));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\xEF\xBF\xBD\"");
  // What we write is accepted by the one parser of outside text.
  EXPECT_TRUE(parse_json(out).has_value());
}

TEST(JsonStrictEqual, IntegersAndRealsAreDistinct) {
  using nlohmann::json;
  // The library's own == would convert the integer and call these two equal.
  EXPECT_FALSE(json_strict_equal(json(2), json(2.0)));
  // One side is stored signed and the other unsigned; only the value counts.
  EXPECT_TRUE(json_strict_equal(json(2), json(std::uint64_t{2})));
  EXPECT_FALSE(json_strict_equal(json(-1), json(std::uint64_t{1})));
  EXPECT_FALSE(json_strict_equal(json::array({1}), json::array({1.0})));
  EXPECT_TRUE(json_strict_equal(json::parse(R"({"a":[1,"x",null]})"), json::parse(R"({"a":[1,"x",null]})")));
  EXPECT_FALSE(json_strict_equal(json::parse(R"({"a":1})"), json::parse(R"({"b":1})")));
}

TEST(JsonFiniteCopy, NonFiniteRealsBecomeNull) {
  // {1.5, 3} becomes an array because its elements are not key-value pairs; 3 stays an integer and
  // so prints without a fraction.
  nlohmann::json v = {{"a", std::numeric_limits<double>::infinity()}, {"b", {1.5, 3}}};
  EXPECT_EQ(json_text(json_finite_copy(v)), R"({"a":null,"b":[1.5,3]})");
}

}  // namespace
}  // namespace quodra::base
