// Linear and angular unit formats.
#include "engine/units/unit_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include <fmt/format.h>

#include "engine/detail/numbers.h"

namespace quodra::engine {

namespace {

// Turns lengths and angles into text by rounding first and splitting into fields afterwards, so a
// carry reaches the larger field. Lengths go through format_distance, which uses format_decimal
// for decimal and scientific text and whole counts of the smallest fraction for feet and inches.
// Angles are brought into one turn by format_angle, then go to format_dms or through
// wrap_full_turn, which keeps a rounded result from printing as a full turn.
int clamp_precision(std::int64_t p) { return static_cast<int>(std::clamp<std::int64_t>(p, 0, 8)); }

std::string fixed(double v, int p) { return fmt::format("{:.{}f}", v, p); }

double round_half_away(double v) { return std::round(v); }

// Rounded and saturated to the signed 64-bit range; NaN counts as 0.
std::int64_t to_i64(double v) {
  if (std::isnan(v)) return 0;
  // The bound is 2^63, the first double above INT64_MAX. Converting a value outside the range is
  // undefined, so both ends are caught before the cast.
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  if (v <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::vector<int> decimal_digits(std::string_view text) {
  std::vector<int> out;
  for (char c : text)
    if (c >= '0' && c <= '9') out.push_back(c - '0');
  return out;
}

std::string format_decimal(double value, int p) {
  if (std::isnan(value)) return "NaN";
  if (!std::isfinite(value)) return fmt::format("{}", value);
  // Fifteen significant digits, correctly rounded, and their exponent.
  std::string sci = fmt::format("{:.14e}", std::fabs(value));
  auto epos = sci.find('e');
  const std::vector<int> digits = decimal_digits(std::string_view(sci).substr(0, epos));
  int e = std::atoi(sci.c_str() + epos + 1);
  if (std::fabs(value) == 0.0) e = 0;
  // k is how many leading digits survive: e + 1 before the point and p after it. For 2.675 at p =
  // 2, e is 0 and k is 3, so "267" is kept and the next digit, 5, rounds it to "268".
  long k = static_cast<long>(e) + 1 + p;
  std::string kept;
  // Places past the fifteenth digit are filled with zeros, and a negative k keeps nothing.
  for (long i = 0; i < k; ++i) kept += static_cast<char>('0' + (i < 15 ? digits[static_cast<std::size_t>(i)] : 0));
  // With k = 0 nothing is kept, yet the first digit still decides: 0.005 at two decimals becomes
  // "1" and later "0.01", while 0.0049 stays zero.
  if (k >= 0 && k < 15 && digits[static_cast<std::size_t>(k)] >= 5) {
    long i = static_cast<long>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
      } else {
        ++kept[static_cast<std::size_t>(i)];
        break;
      }
    }
    // The carry ran through all the kept digits: 9.995 at two decimals goes from "999" to "000" to
    // "1000", which prints as 10.00.
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  std::size_t nz = kept.find_first_not_of('0');
  kept = nz == std::string::npos ? std::string() : kept.substr(nz);
  // At least p + 1 digits are needed so that one stays in front of the point.
  if (kept.size() < static_cast<std::size_t>(p) + 1) kept.insert(0, static_cast<std::size_t>(p) + 1 - kept.size(), '0');
  if (p > 0) kept.insert(kept.size() - static_cast<std::size_t>(p), ".");
  // The sign depends on the rounded digits, so -0.004 at two decimals is "0.00" and not "-0.00".
  bool nonzero = kept.find_first_of("123456789") != std::string::npos;
  if (value < 0 && nonzero) kept.insert(0, "-");
  return kept;
}

LinearUnitFormat linear_unit_format(std::int64_t lunits) {
  return lunits >= 1 && lunits <= 5 ? static_cast<LinearUnitFormat>(lunits) : LinearUnitFormat::Decimal;
}

AngleUnitFormat angle_unit_format(std::int64_t aunits) {
  return aunits >= 0 && aunits <= 4 ? static_cast<AngleUnitFormat>(aunits) : AngleUnitFormat::DecimalDegrees;
}

std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec) {
  if (!std::isfinite(value)) return "0";
  const int p = clamp_precision(luprec);
  const std::string sign = value < 0 ? "-" : "";
  const double a = std::fabs(value);
  using L = LinearUnitFormat;
  const L format = linear_unit_format(lunits);
  switch (format) {
    case L::Scientific: {
      std::string sci = fmt::format("{:.14e}", value);
      auto epos = sci.find('e');
      double m = std::strtod(sci.substr(0, epos).c_str(), nullptr);
      int e = std::atoi(sci.c_str() + epos + 1);
      std::string t = format_decimal(m, p);
      std::string_view unsigned_t = t;
      if (!unsigned_t.empty() && unsigned_t.front() == '-') unsigned_t.remove_prefix(1);
      // Rounding can lift the mantissa to 10: 9999 at two decimals gives "10.00", so it is redone
      // from 0.9999 as "1.00" and the exponent goes from 3 to 4.
      if (unsigned_t.starts_with("10")) {
        t = format_decimal(m / 10, p);
        ++e;
      }
      return fmt::format("{}E{}{:02}", t, e >= 0 ? "+" : "-", std::abs(e));
    }
    case L::Engineering: {
      double scale = std::pow(10.0, p);
      // Rounded before the feet are split off: 11.999 at two decimals becomes 12 and prints as
      // 1'-0.00", where splitting first would print 0'-12.00".
      double h = round_half_away(a * scale) / scale;
      // The scaled value can overflow for huge lengths; the unrounded length is used then.
      if (!std::isfinite(h)) h = a;
      double feet = std::floor(h / 12);
      if (feet >= 9e18) return fixed(value, p);
      return fmt::format("{}{}'-{}\"", sign, static_cast<std::int64_t>(feet), fixed(h - 12 * feet, p));
    }
    case L::Architectural:
    case L::Fractional: {
      // The precision is a power of two here: 4 means sixteenths. For 0.25, n is 4 of 16, and the
      // common divisor 4 reduces it to 1/4.
      const std::int64_t d = std::int64_t{1} << p;
      double nf = round_half_away(a * static_cast<double>(d));
      // Written as a negation of "less than" so that an infinite product also takes this way out
      // before the cast.
      if (!(nf < 9e18)) return fixed(value, p);
      auto n = static_cast<std::int64_t>(nf);
      std::int64_t feet = 0;
      if (format == L::Architectural) {
        // n already counts rounded fractions, so 15.5 at precision 0 is 16 whole inches and splits
        // into 1 foot 4.
        feet = n / (12 * d);
        n -= 12 * d * feet;
      }
      std::int64_t whole = n / d, r = n % d;
      std::string frac;
      if (r != 0) {
        std::int64_t g = std::gcd(r, d);
        frac = fmt::format(" {}/{}", r / g, d / g);
      }
      if (format == L::Architectural) return fmt::format("{}{}'-{}{}\"", sign, feet, whole, frac);
      return fmt::format("{}{}{}", sign, whole, frac);
    }
    case L::Decimal: break;
  }
  return format_decimal(value, p);
}

double wrap_full_turn(double v, double turn, int precision) {
  const int p = std::clamp(precision, 0, 8);
  std::string st = fixed(turn, p);
  // 360 and 400 read back unchanged from their text, so a value with the same text is a full turn.
  // 2π does not, so there the value must also lie within 1e-6 of the turn: 6.28318 at four
  // decimals stays 6.2832.
  bool exact = std::strtod(st.c_str(), nullptr) == turn;
  if ((exact || turn - v < 1e-6) && fixed(v, p) == st) return 0.0;
  return v;
}

std::string format_dms(double degrees, int precision) {
  const int p = std::clamp(precision, 0, 8);
  // u is the seconds in the smallest field shown (degree, minute or second) and q the parts a
  // second is cut into, 100 at precision 6. q exceeds 1 only when u is 1, so total counts seconds
  // divided by q in every case.
  const std::int64_t u = p == 0 ? 3600 : p <= 2 ? 60 : 1;
  const std::int64_t q = p > 4 ? static_cast<std::int64_t>(std::pow(10, p - 4)) : 1;
  std::int64_t n = to_i64(round_half_away(degrees * (3600.0 / static_cast<double>(u)) * static_cast<double>(q)));
  // Saturating product, then one turn's remainder.
  std::int64_t total;
  if (__builtin_mul_overflow(n, u, &total)) total = n < 0 ? INT64_MIN : INT64_MAX;
  // Taken after rounding, so 359.9999 degrees in minutes rounds to 21600, a whole turn, and prints
  // 0d0'.
  total %= 1296000 * q;
  std::int64_t deg = total / (3600 * q);
  std::int64_t min = (total / (60 * q)) % 60;
  double sec = static_cast<double>(total % (60 * q)) / static_cast<double>(q);
  if (p == 0) return fmt::format("{}d", deg);
  if (p <= 2) return fmt::format("{}d{}'", deg, min);
  return fmt::format("{}d{}'{}\"", deg, min, fixed(sec, std::max(p - 4, 0)));
}

std::string format_angle(double angle, std::int64_t aunits, std::int64_t auprec) {
  const int p = clamp_precision(auprec);
  double a = 0.0;
  if (std::isfinite(angle)) {
    a = std::fmod(angle, geom::kTau);
    // fmod keeps the sign of the angle. Adding a turn to a tiny negative remainder can round up to
    // the turn itself, hence the upper test below.
    if (a < 0) a += geom::kTau;
    // A negated zero (a clockwise 0) is no turn at all, not "-0".
    if (a >= geom::kTau || a == 0) a = 0;
  }
  const double deg = a * kDegPerRad;
  using A = AngleUnitFormat;
  switch (angle_unit_format(aunits)) {
    case A::DegMinSec: return format_dms(deg, p);
    case A::Grads: return fixed(wrap_full_turn(deg / 0.9, 400, p), p) + "g";
    case A::Radians:
      return fixed(wrap_full_turn(a, geom::kTau, p), p) + "r";
    // The bearing is measured from north or south towards east or west: 225 degrees lies in the
    // third quarter and gives 270 - 225 = 45, "S 45d W".
    case A::Surveyor: {
      double b;
      const char *first, *last;
      if (deg <= 90) {
        b = 90 - deg, first = "N", last = "E";
      } else if (deg <= 180) {
        b = deg - 90, first = "N", last = "W";
      } else if (deg <= 270) {
        b = 270 - deg, first = "S", last = "W";
      } else {
        b = deg - 270, first = "S", last = "E";
      }
      std::string t = format_dms(b, p);
      // Above precision 0 a bearing that prints as 0 or 90 degrees shrinks to one letter, so angle
      // 0 is "E". The texts are compared, so near misses that round there count too.
      if (auprec > 0) {
        if (t == format_dms(0, p)) return first;
        if (t == format_dms(90, p)) return last;
      }
      return fmt::format("{} {} {}", first, t, last);
    }
    case A::DecimalDegrees: break;
  }
  return fixed(wrap_full_turn(deg, 360, p), p);
}

std::string_view insunits_name(std::int64_t code) {
  static constexpr std::string_view kNames[25] = {
      "Unitless",   "Inches",      "Feet",        "Miles",         "Millimeters",        "Centimeters", "Meters",
      "Kilometers", "Microinches", "Mils",        "Yards",         "Angstroms",          "Nanometers",  "Microns",
      "Decimeters", "Decameters",  "Hectometers", "Gigameters",    "Astronomical Units", "Light Years", "Parsecs",
      "US Survey Feet", "US Survey Inch", "US Survey Yard", "US Survey Mile"};
  return code >= 0 && code <= 24 ? kNames[code] : kNames[0];
}

}  // namespace quodra::engine
