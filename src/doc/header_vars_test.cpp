// Header variables: the key rule, conversions and the default maps.
#include "doc/header_vars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/handle.h"

namespace quodra::doc {
namespace {

// Checks the header variable functions through their public calls, plus the parsing of hexadecimal
// handles. The conversion tests run tables of a value and the result wanted, where nullopt or the
// fallback -1.0 marks input that must be refused. Fallbacks are chosen to differ from the stored
// values, so that a missing variable can't pass for one that was read.
TEST(HeaderVars, AnySpellingNamesOneVariable) {
  HeaderMap h = base_header_vars();
  ASSERT_NE(header_var(h, "$$ltscale"), nullptr);
  // The trailing space stays in the key, so this is another name.
  EXPECT_EQ(header_var(h, "LTSCALE "), nullptr);
  set_header_text(h, "clayer", "A");
  set_header_text(h, "$CLAYER", "B");
  EXPECT_EQ(h.count("CLAYER"), 1u);
  EXPECT_EQ(header_text_or(h, "CLAYER", "?"), "B");
  // The literal is split because a hex escape takes every hex digit after it, and the 'c' of
  // "color" would be one.
  set_header_var(h, "c\xC3\xA9" "color", HeaderValue{std::int64_t(1)});
  // Only the ASCII letters changed case; the two bytes of the accented letter stay as they were.
  EXPECT_EQ(h.count("C\xC3\xA9" "COLOR"), 1u);
  EXPECT_TRUE(remove_header_var(h, "$clayer"));
  EXPECT_EQ(header_var(h, "CLAYER"), nullptr);
}

TEST(HeaderVars, IntegerConversion) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { HeaderValue v; std::optional<std::int64_t> want; };
  // The table covers halves on both sides of zero, saturation at both ends, and text one above
  // INT64_MAX, which is refused and not saturated as a Real would be. One text is wrapped in
  // non-ASCII spaces, which are trimmed too.
  const Case cases[] = {
      {2.5, 3}, {-2.5, -3}, {0.4999, 0}, {nan, std::nullopt}, {1e19, INT64_MAX}, {-1e19, INT64_MIN},
      {std::string(" -12 "), -12}, {std::string("+5"), 5}, {std::string("-"), std::nullopt},
      {std::string("12.0"), std::nullopt}, {std::string("9223372036854775808"), std::nullopt},
      {std::string("\xE2\x80\x83" "7\xC2\xA0"), 7}, {std::string("+-1"), std::nullopt},
      {geom::Vec3{1, 2, 3}, std::nullopt}, {std::int64_t(42), 42},
  };
  for (const Case& c : cases) EXPECT_EQ(header_value_as_int(c.v), c.want) << c.v.index();
  HeaderMap h;
  set_header_var(h, "A", 1.6);
  set_header_var(h, "P", geom::Vec3{});
  EXPECT_EQ(header_int_or(h, "A", 9), 2);
  EXPECT_EQ(header_int_or(h, "P", 9), 9);
  EXPECT_EQ(header_int_or(h, "MISSING", 9), 9);
}

TEST(HeaderVars, RealConversion) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  HeaderMap h;
  struct Case { HeaderValue v; double want; };
  const Case cases[] = {
      {std::string("2.5"), 2.5}, {std::string("1e3"), 1000.0}, {std::string("abc"), -1.0},
      {std::string("inf"), -1.0}, {std::int64_t(3), 3.0}, {nan, -1.0}, {std::string(" -.5 "), -0.5},
      {std::string("1e999"), -1.0}, {std::string("0x10"), -1.0}, {geom::Vec3{}, -1.0},
  };
  for (const Case& c : cases) {
    // The same key is reused, so each case also replaces a value that may be of another type.
    set_header_var(h, "X", c.v);
    EXPECT_EQ(header_real_or(h, "X", -1.0), c.want) << c.v.index();
  }
  // The plain conversion keeps the NaN that header_real_or replaced in the table above.
  EXPECT_TRUE(std::isnan(*header_value_as_real(HeaderValue{nan})));
  EXPECT_EQ(header_value_as_real(HeaderValue{std::string("2.5")}), 2.5);
  EXPECT_EQ(header_value_as_real(HeaderValue{geom::Vec3{}}), std::nullopt);
  set_header_var(h, "I", std::int64_t(5));
  EXPECT_EQ(header_text_or(h, "I", "dflt"), "dflt");
}

TEST(HeaderVars, DefaultMaps) {
  EXPECT_EQ(base_header_vars().size(), 33u);
  HeaderMap imperial = imperial_header_vars(), metric = metric_header_vars();
  EXPECT_EQ(imperial.size(), 42u);  // 33 + 9
  EXPECT_EQ(metric.size(), 40u);  // 33 + 7: no CHAMFERA, CHAMFERB
  // 7.0 comes back only because the variable is absent; the imperial map holds 0.0 and returns
  // that.
  EXPECT_EQ(header_real_or(metric, "CHAMFERA", 7.0), 7.0);
  EXPECT_EQ(header_real_or(imperial, "CHAMFERA", 7.0), 0.0);
  EXPECT_EQ(header_int_or(metric, "MEASUREMENT", -1), 1);
  EXPECT_EQ(std::get<geom::Vec3>(*header_var(metric, "LIMMAX")), (geom::Vec3{420, 297, 0}));
  EXPECT_EQ(std::get<geom::Vec3>(*header_var(imperial, "SNAPUNIT")), (geom::Vec3{0.5, 0.5, 0}));
  EXPECT_EQ(header_text_or(imperial, "CANNOSCALE", ""), "1:1");
}

TEST(HeaderVars, HexHandles) {
  struct Case { const char* text; std::optional<std::uint64_t> want; };
  // "1A" is 1 * 16 + 10 = 26. The limit is on the value, not on the digits: sixteen F fill 64
  // bits, a 1 with sixteen zeros overflows, yet a longer text with leading zeros is still 26.
  const Case cases[] = {
      {"1A", 26}, {" 1a\t", 26}, {"", std::nullopt}, {"   ", std::nullopt}, {"+1A", std::nullopt},
      {"0x1A", std::nullopt}, {"1 A", std::nullopt}, {"FFFFFFFFFFFFFFFF", UINT64_MAX},
      {"10000000000000000", std::nullopt}, {"000000000000000001A", 26},
  };
  for (const Case& c : cases) {
    auto h = parse_hex_handle(c.text);
    EXPECT_EQ(h ? std::optional<std::uint64_t>(h->value) : std::nullopt, c.want) << c.text;
  }
}

}  // namespace
}  // namespace quodra::doc
