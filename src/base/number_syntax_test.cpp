// Reals of the reader's fast path against the general conversion: every decimal text
// must give the nearest double, however many digits it has.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/fast_decimal.h"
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

// Decimals of 5 to 22 places near the midpoints between two doubles (where a product
// that is a little off rounds the wrong way), and those that are doubles exactly (a
// multiple of 5^k over 10^k), give what the general conversion gives.
TEST(ParseReal, DecimalsNearMidpointsAndExactOnesGiveTheNearestDouble) {
  std::mt19937_64 rng(2026);
  const auto text_of = [](std::uint64_t m, int k) {
    std::string t = std::to_string(m);
    if (int(t.size()) <= k) t.insert(0, std::size_t(k + 1) - t.size(), '0');
    t.insert(t.size() - std::size_t(k), ".");
    return t;
  };
  const auto check = [](const std::string& t) {
    auto v = parse_real(t);
    ASSERT_TRUE(v) << t;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*v), std::bit_cast<std::uint64_t>(reference(t))) << t;
  };
  char buf[96];
  for (int i = 0; i < 60'000; ++i) {
    // The exact midpoint has 54 bits, which the 64-bit long double holds; its nearest
    // k-place decimal and the decimals beside it are the hard cases.
    const double x = std::ldexp(double(rng() >> 11), -52) * std::pow(10.0, double(int(rng() % 14) - 6));
    const long double mid = (static_cast<long double>(x) + std::nextafter(x, 1e300)) / 2;
    const int k = 5 + int(rng() % 18);
    std::snprintf(buf, sizeof buf, "%.*Lf", k, mid);
    std::string digits;
    for (const char* c = buf; *c; ++c)
      if (*c != '.') digits += *c;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty() || digits.size() > 18) continue;
    const std::uint64_t m = std::stoull(digits);
    for (const std::uint64_t near : {m - 1, m, m + 1}) check(text_of(near, k));
    check(text_of(m, k) + "0");  // one more place, the same value
  }
  std::uint64_t five = 1;
  for (int k = 1; k <= 22; ++k) {
    five *= 5;
    if (k < 5) continue;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t limit = 1'000'000'000'000'000'000ull / five;
      if (limit == 0) break;
      check(text_of((1 + rng() % limit) * five, k));
    }
  }
}

#if defined(__SSE2__)
// The reader's form of the fast path looks at 32 bytes from a value's start, inside the
// file's text: it must give the very double parse_real gives, or leave the text to it,
// whatever the bytes after the value are.
TEST(ParseReal, ReadingInsideALargerTextGivesTheSameDouble) {
  std::vector<std::string> texts = {"0",   "-0",   "+0.0", "-0.0",  ".5",  "5.",   "-.5",  "+",    "-",   ".",
                                    "",    "1e5",  "1.2.3", "12a",  " 1",  "1 ",   "+-1",  "--1",  "1-",  "\xC3\xA9",
                                    "9007199254740992",     "9007199254740993",    "9007199254740993.0",
                                    "900719925474099.35",   "-9007199254740993",   "123456789012345678",
                                    "1234567890123456789",  "0.000000000000000001", "0.0000000000000000001",
                                    "99999999999999999.9",  "0.30000000000000004", "1.7976931348623157",
                                    "250.10755222666936",   "10091.468386985207",  "-1457.716004408149",
                                    "00000000000000000000000000.5"};
  std::mt19937_64 rng(97);
  for (int i = 0; i < 200'000; ++i) {
    std::string t = i % 3 == 0 ? "-" : (i % 7 == 0 ? "+" : "");
    const int whole = int(rng() % 19), fraction = int(rng() % 19);
    const bool zeros = rng() % 4 == 0;
    for (int d = 0; d < whole; ++d) t += char('0' + (zeros && d < 3 ? 0 : rng() % 10));
    if (rng() % 8 != 0) t += '.';
    for (int d = 0; d < fraction; ++d) t += char('0' + rng() % 10);
    texts.push_back(t);
  }
  std::size_t taken = 0;
  for (const std::string& t : texts) {
    for (const char* after : {"\n", "\r\n 20\n1.5\n", "55555555555555555555555555555555", ".5-"}) {
      const std::string buffer = t + after + std::string(32, '7');
      double fast = 0, general = 0;
      if (!detail::fast_decimal_in_32(buffer.data(), t.size(), fast)) continue;
      ++taken;
      ASSERT_TRUE(parse_real(t, general)) << t;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(general)) << t;
    }
  }
  EXPECT_GT(taken, 300'000u) << "the plain decimals of up to 18 digits are taken on the fast path";
}
#endif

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
