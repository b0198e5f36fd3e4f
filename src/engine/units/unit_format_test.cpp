// Length and angle texts in every unit format, with the rounding edges.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/units/unit_format.h"

namespace quodra::engine {
namespace {

// Checks the formatting functions against tables of exact texts, chosen mostly where rounding
// changes the shape of the result. Lengths cover carries into the exponent or the feet,
// out-of-range precisions and unknown format codes. Angles are listed in degrees and converted to
// radians before the call.
TEST(FormatDistance, EveryLinearFormat) {
  struct Case {
    std::int64_t lunits, luprec;
    double value;
    const char* text;
  } cases[] = {
      {1, 2, 0.00123, "1.23E-03"}, {1, 2, 9999, "1.00E+04"}, {1, 2, 1e100, "1.00E+100"}, {1, 2, 0, "0.00E+00"},
      {1, 2, -1234.5, "-1.23E+03"}, {3, 2, 15.5, "1'-3.50\""}, {3, 2, 11.999, "1'-0.00\""}, {4, 4, 0.25, "0'-0 1/4\""},
      {4, 4, 12, "1'-0\""},        {4, 0, 15.5, "1'-4\""},    {5, 4, 0.25, "0 1/4"},      {5, 4, 12, "12"},
      {2, 4, 1, "1.0000"},         {2, 4, 2.5, "2.5000"},    {2, 2, 0.125, "0.13"},      {2, 2, -0.001, "0.00"},
      {2, 12, 1, "1.00000000"},    {2, -3, 2.5, "3"},        {0, 2, 1.005, "1.01"},      {2, 4, NAN, "0"},
      {2, 0, 0.5, "1"},            {2, 3, 999.9996, "1000.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_distance(c.value, c.lunits, c.luprec), c.text) << c.value;
}

// 2.675 is stored slightly below the tie, so rounding the binary value would give 2.67; the
// expected 2.68 comes from rounding its fifteen decimal digits. 9.995 checks a carry that adds a
// digit.
TEST(FormatDecimal, RoundsHalfAwayOnFifteenDigits) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.675, 2, "2.68"},   {0.005, 2, "0.01"},     {0.0049, 2, "0.00"}, {-0.004, 2, "0.00"},
      {9.995, 2, "10.00"},  {-1234.5, 0, "-1235"},  {1e20, 2, "100000000000000000000.00"},
      {NAN, 2, "NaN"},      {INFINITY, 2, "inf"},   {-INFINITY, 2, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_decimal(c.value, c.decimals), c.text) << c.value;
}

TEST(FormatDecimal, DigitsOfANumbersText) {
  // The exponent's 3 is in the list because the text is scanned for digits and not read as a
  // number.
  EXPECT_EQ(decimal_digits("-12.50e3"), (std::vector<int>{1, 2, 5, 0, 3}));
  EXPECT_TRUE(decimal_digits("-.e+").empty());
}

TEST(FormatAngle, EveryAngularFormat) {
  constexpr double d = 0.017453292519943295;
  struct Case {
    std::int64_t aunits, auprec;
    double degrees;
    const char* text;
  } cases[] = {
      {0, 0, 90, "90"},        {0, 4, -90, "270.0000"},  {0, 4, 359.99996, "0.0000"}, {1, 0, 45.5, "46d"},
      {1, 2, 45.5, "45d30'"},  {1, 4, 45.5, "45d30'0\""}, {1, 6, 45.5, "45d30'0.00\""}, {1, 2, 359.9999, "0d0'"},
      {2, 2, 90, "100.00g"},   {3, 4, 180, "3.1416r"},   {4, 4, 45, "N 45d0'0\" E"}, {4, 4, 45.5, "N 44d30'0\" E"},
      {4, 4, 225, "S 45d0'0\" W"}, {4, 4, 0, "E"},       {4, 2, 90, "N"},           {4, 0, 0, "N 90d E"},
      {4, 0, 90, "N 0d E"},      {0, 0, -0.0, "0"},        {3, 2, -0.0, "0.00r"},
  };
  // The case text depends on the precision as well: angle 0 is "E" at 4 but "N 90d E" at 0.
  for (const auto& c : cases) EXPECT_EQ(format_angle(c.degrees * d, c.aunits, c.auprec), c.text) << c.degrees;
  // An angle that is not finite is formatted as 0.
  EXPECT_EQ(format_angle(NAN, 0, 2), "0.00");
  // These two lie on either side of the 1e-6 tolerance: the first is about 4e-7 short of 2π and
  // wraps, the second about 5e-6 short and does not.
  EXPECT_EQ(format_angle(6.2831849, 3, 4), "0.0000r");
  EXPECT_EQ(format_angle(6.28318, 3, 4), "6.2832r");
}

}  // namespace
}  // namespace quodra::engine
