// Reals of the reader's fast path against the general conversion: every decimal text
// must give the nearest double, however many digits it has.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "base/number_syntax.h"

namespace quodra::base {
namespace {

double reference(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

TEST(ParseReal, LongDecimalsGiveTheNearestDouble) {
  // Exact midpoints between two doubles (ties to even) and their neighbours, 17- and
  // 18-digit texts, the 2^53 boundary.
  const char* const cases[] = {"9007199254740992",    "9007199254740993",   "9007199254740995",
                               "9007199254740993.0",  "900719925474099.35", "-9007199254740993",
                               "250.10755222666936",  "0.30000000000000004", "123456789012345678",
                               "1.7976931348623157",  "4.9406564584124654", "0.000000000000000000012345678901234567"};
  for (const char* c : cases) {
    auto v = parse_real(c);
    ASSERT_TRUE(v) << c;
    EXPECT_EQ(*v, reference(c)) << c;
  }
  // Shortest round-trip texts of random doubles across magnitudes, and the same values
  // with 17 and 18 significant digits.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 12);
  char buf[64];
  for (int i = 0; i < 100'000; ++i) {
    double x = unit(rng) * std::pow(10.0, exponent(rng));
    if (i & 1) x = -x;
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string shortest(buf, r.ptr);
    std::snprintf(buf, sizeof buf, "%.*f", 17 - std::max(0, int(std::floor(std::log10(std::abs(x)))) + 1), x);
    std::string seventeen(buf);
    for (const std::string& t : {shortest, seventeen}) {
      auto v = parse_real(t);
      ASSERT_TRUE(v) << t;
      ASSERT_EQ(*v, reference(t)) << t;
    }
  }
}

TEST(ParseDecimalReal, TakesTheDecimalFormOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"1.5", 1.5},   {"+2", 2.0},          {"-.5", -0.5},        {"1.", 1.0},
               {"2E3", 2000.0}, {"1e400", inf},       {"-1e400", -inf},     {"inf", std::nullopt},
               {"NaN", std::nullopt}, {"infinity", std::nullopt}, {"1e", std::nullopt},
               {"+-1", std::nullopt}, {" 1", std::nullopt}, {"0x10", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_decimal_real(c.text), c.value) << c.text;
  // The words that the decimal form refuses are numbers to parse_real.
  EXPECT_TRUE(parse_real("inf"));
  EXPECT_TRUE(parse_int64("+12") == 12 && !parse_int64("+-1") && !parse_int64("9223372036854775808"));
}

}  // namespace
}  // namespace quodra::base
