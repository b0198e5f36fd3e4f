// Reading typed lengths and angles.
#include "engine/units/unit_parse.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/header_vars.h"
#include "base/utf8.h"
#include "engine/detail/numbers.h"

namespace quodra::engine {

// Reads typed lengths and angles and converts between degrees and radians with as little rounding
// noise as possible. parse_distance strips the sign and the feet, then hands the rest to
// inch_value, which uses parse_fraction. parse_angle tries suffixes, bearings, single letters,
// plain numbers and finally parse_dms, and reports whether the result is already a full direction.
// Text that does not read gives an empty result.
std::optional<double> parse_fraction(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return base::parse_decimal_real(text);
  const auto top = base::parse_decimal_real(base::trim_unicode(text.substr(0, slash)));
  const auto bottom = base::parse_decimal_real(base::trim_unicode(text.substr(slash + 1)));
  if (!top || !bottom || *bottom == 0) return std::nullopt;
  return *top / *bottom;
}

namespace {

std::optional<double> number(std::string_view s) { return base::parse_decimal_real(s); }

std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < s.size() && !(s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r')) ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// Trimmed again at the end because a space may stand before the mark, as in 3 ".
std::string_view strip_trailing_inch_marks(std::string_view s) {
  s = base::trim_unicode(s);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return base::trim_unicode(s);
}

// Takes one word, a number or a fraction, or two words, a whole number and a fraction: "1 1/2" is
// 1 + 0.5 = 1.5. The second word needs a slash, so "1 2" is refused.
std::optional<double> inch_value(std::string_view text) {
  std::vector<std::string_view> words = split_words(text);
  if (words.size() == 1) return parse_fraction(words[0]);
  if (words.size() != 2) return std::nullopt;
  std::size_t slash = words[1].find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view num = base::trim_unicode(words[1].substr(0, slash));
  std::string_view den = base::trim_unicode(words[1].substr(slash + 1));
  auto signed_text = [](std::string_view t) { return !t.empty() && (t.front() == '+' || t.front() == '-'); };
  // A sign inside the fraction would change the whole number it is added to, as in "1 -1/2", so it
  // is refused.
  if (signed_text(num) || signed_text(den)) return std::nullopt;
  auto whole = number(words[0]);
  auto frac = parse_fraction(words[1]);
  if (!whole || !frac) return std::nullopt;
  return *whole + *frac;
}

// π as a sum of two doubles, for conversions rounded once.
constexpr double kPiHi = std::numbers::pi;
// What the double nearest to π leaves out, so that kPiHi + kPiLo is closer to π than one double
// can be.
constexpr double kPiLo = 1.2246467991473532e-16;

}  // namespace

double radians_of_degrees(double degrees) {
  // degrees × π ÷ 180 in double-double: the product's rounding error is kept by the
  // fused multiply-add, and so is the quotient's remainder.
  constexpr double half = 180;
  const double hi = degrees * kPiHi;
  const double lo = std::fma(degrees, kPiHi, -hi) + degrees * kPiLo;
  // An infinite product must leave here, since the remainder below would subtract infinity from
  // infinity and give NaN.
  if (!std::isfinite(hi)) return hi;
  const double q = hi / half;
  const double r = std::fma(-q, half, hi) + lo;
  return q + r / half;
}

namespace {

// Whether `radians` is what whole or typed `degrees` give, by either road an angle is
// read by: the plain product with π/180 or the once-rounded conversion.
bool is_degrees(double degrees, double radians) {
  return degrees * kRadPerDeg == radians || radians_of_degrees(degrees) == radians;
}

}  // namespace

// Undoes the noise of a round trip. A product such as 29.999999999999996 is written with 15 digits
// as "30" and read back, and 30 is returned only if it converts to exactly the radians given;
// otherwise the plain product stands.
double degrees_of_radians(double radians) {
  const double degrees = radians * kDegPerRad;
  if (!std::isfinite(degrees) || degrees == 0) return degrees;
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::general, 15).ptr;
  // Starts as the product, so a failed read would leave the result unchanged.
  double typed = degrees;
  std::from_chars(buf, end, typed);
  if (typed == degrees) return degrees;
  return is_degrees(typed, radians) ? typed : degrees;
}

// Gives cosine and sine, with exact zeros, halves and ones for angles that are whole multiples of
// 30 or 45 degrees. The library values for such angles carry small errors: the cosine of the
// double nearest to π/2 is not 0.
UnitDirection unit_direction(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  const double degrees = std::round(radians * kDegPerRad);
  // The negated comparison also sends NaN to the plain result. Angles that merely lie near a whole
  // degree fail is_degrees and keep their own cosine and sine.
  if (!(std::abs(degrees) < 1e9) || !is_degrees(degrees, radians)) return {c, s};
  const long turn = std::lround(std::fmod(degrees, 360.0));
  // fmod keeps the sign, so -90 becomes 270 and the quarter below is never negative.
  const long d = turn < 0 ? turn + 360 : turn;
  if (d % 30 != 0 && d % 45 != 0) return {c, s};
  // The cosine of d in [0, 90] degrees, correctly rounded; the rest by symmetry.
  auto first_quadrant_cos = [](long a) {
    switch (a) {
      case 0: return 1.0;
      case 30: return std::sqrt(3.0) / 2;
      case 45: return std::sqrt(0.5);
      case 60: return 0.5;
      default: return 0.0;
    }
  };
  // For 150 degrees q is 1 and rest 60, so a = 0.5 and b = √3/2, and the second quarter gives
  // {-√3/2, 0.5}.
  const long q = d / 90, rest = d % 90;
  const double a = first_quadrant_cos(rest), b = first_quadrant_cos(90 - rest);
  switch (q) {
    case 0: return {a, b};
    case 1: return {-b, a};
    case 2: return {-a, -b};
    default: return {b, -a};
  }
}

std::optional<double> parse_distance(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  if (t.empty()) return std::nullopt;
  if (auto v = number(t)) return finite_or_none(*v);
  bool negative = false;
  // The sign is taken off first and applied to the finished sum, so "-1 1/2" is -1.5 and not -1 +
  // 0.5.
  if (t.front() == '-') {
    negative = true;
    t = base::trim_unicode(t.substr(1));
    // A second sign is refused, so "--5" does not turn positive.
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) return std::nullopt;
  }
  double value = 0.0;
  std::size_t apostrophe = t.find('\'');
  if (apostrophe != std::string_view::npos) {
    auto feet = number(base::trim_unicode(t.substr(0, apostrophe)));
    if (!feet) return std::nullopt;
    // Hyphens after the feet mark separate and do not negate: 5'-6 1/2" is 5 * 12 + 6.5 = 66.5.
    std::string_view rest = t.substr(apostrophe + 1);
    while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
    rest = strip_trailing_inch_marks(rest);
    value = *feet * 12;
    // Feet may stand alone: 5' is 60.
    if (!rest.empty()) {
      auto inches = inch_value(rest);
      if (!inches) return std::nullopt;
      value += *inches;
    }
  } else {
    std::string_view rest = strip_trailing_inch_marks(t);
    // Text made up of inch marks alone has no value.
    if (rest.empty()) return std::nullopt;
    auto inches = inch_value(rest);
    if (!inches) return std::nullopt;
    value = *inches;
  }
  return finite_or_none(negative ? -value : value);
}

// Reads degrees, minutes and seconds into decimal degrees. Only a lower-case "d" is recognised, so
// callers lower the text first, as parse_angle does.
std::optional<double> parse_dms(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  bool negative = false;
  // Minutes and seconds add to the size of the angle, so the sign waits until the end: -10d30' is
  // -(10 + 30/60) = -10.5.
  if (!t.empty() && t.front() == '-') {
    negative = true;
    t = base::trim_unicode(t.substr(1));
  }
  std::size_t d = t.find('d');
  std::string_view deg_text = d == std::string_view::npos ? t : t.substr(0, d);
  std::string_view rest = d == std::string_view::npos ? std::string_view() : t.substr(d + 1);
  auto degrees = number(base::trim_unicode(deg_text));
  if (!degrees) return std::nullopt;
  double value = *degrees;
  rest = base::trim_unicode(rest);
  if (!rest.empty()) {
    std::size_t a = rest.find('\'');
    // Without an apostrophe everything after the "d" counts as minutes.
    std::string_view minutes = base::trim_unicode(a == std::string_view::npos ? rest : rest.substr(0, a));
    std::string_view seconds = a == std::string_view::npos ? std::string_view() : rest.substr(a + 1);
    if (!minutes.empty()) {
      auto m = number(minutes);
      // 60 itself is accepted, so 10d60' reads as 11 degrees.
      if (!m || *m < 0 || *m > 60) return std::nullopt;
      value += *m / 60;
    }
    seconds = strip_trailing_inch_marks(seconds);
    if (!seconds.empty()) {
      auto s = number(seconds);
      if (!s || *s < 0 || *s > 60) return std::nullopt;
      value += *s / 3600;
    }
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<AngleReading> parse_angle(std::string_view text, std::int64_t aunits) {
  std::string lowered = base::ascii_to_lower(base::trim_unicode(text));
  std::string_view t = lowered;
  if (t.empty()) return std::nullopt;
  auto done = [](double radians, bool absolute) -> std::optional<AngleReading> {
    if (!std::isfinite(radians)) return std::nullopt;
    return AngleReading{radians, absolute};
  };
  const char last = t.back();
  // A unit suffix wins over aunits: "100g" is 100 * 0.9 = 90 degrees in any setting.
  if (last == 'g') {
    auto v = number(base::trim_unicode(t.substr(0, t.size() - 1)));
    if (!v) return std::nullopt;
    return done(*v * 0.9 * kRadPerDeg, false);
  }
  if (last == 'r') {
    auto v = number(base::trim_unicode(t.substr(0, t.size() - 1)));
    if (!v) return std::nullopt;
    return done(*v, false);
  }
  // Between the two letters stands an angle of 0 to 90 degrees away from north or south: "n30de"
  // is 90 - 30 = 60 and "s30dw" is 270 - 30 = 240. The result is marked absolute, so
  // parse_angle_text adds neither base nor sense. A bearing out of range falls through to the
  // later readings.
  if (t.size() > 1 && (t.front() == 'n' || t.front() == 's') && (last == 'e' || last == 'w')) {
    auto v = parse_dms(base::trim_unicode(t.substr(1, t.size() - 2)));
    if (v && *v >= 0 && *v <= 90) {
      double deg = t.front() == 'n' ? (last == 'e' ? 90 - *v : 90 + *v) : (last == 'e' ? 270 + *v : 270 - *v);
      return done(deg * kRadPerDeg, true);
    }
  }
  // A lone compass letter counts only in the surveyor setting.
  if (t.size() == 1 && aunits == 4) {
    switch (t.front()) {
      case 'e': return done(0.0, true);
      case 'n': return done(std::numbers::pi / 2, true);
      case 'w': return done(std::numbers::pi, true);
      case 's': return done(3 * std::numbers::pi / 2, true);
      default: break;
    }
  }
  // A bare number takes its unit from aunits; codes other than 2 and 3 mean degrees.
  if (auto v = number(t)) {
    if (aunits == 2) return done(*v * 0.9 * kRadPerDeg, false);
    if (aunits == 3) return done(*v, false);
    return done(*v * kRadPerDeg, false);
  }
  if (auto v = parse_dms(t)) return done(*v * kRadPerDeg, false);
  return std::nullopt;
}

}  // namespace quodra::engine
