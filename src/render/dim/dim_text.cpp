// Number formats and the assembly of a dimension's display text.
#include "render/dim/dim_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace quodra::render {

namespace {

// Texts stay bounded whatever a style's prefix or an override holds.
constexpr std::size_t kMaxTextBytes = 65536;

// Cuts at the last whole UTF-8 character that fits the limit.
void cut_to_limit(std::string& s) {
  if (s.size() <= kMaxTextBytes) return;
  // The size check above makes s[end] a valid byte. Stepping back over continuation bytes
  // (10xxxxxx) puts the cut just before a lead byte.
  std::size_t end = kMaxTextBytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
}

// Appends what still fits under kMaxTextBytes and drops the rest without an error, so callers can
// chain pieces without checking sizes.
void append_limited(std::string& out, std::string_view piece) {
  if (out.size() >= kMaxTextBytes) return;
  std::size_t room = kMaxTextBytes - out.size();
  if (piece.size() <= room) {
    out.append(piece);
    return;
  }
  std::size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(piece[end]) & 0xC0) == 0x80) --end;
  out.append(piece.substr(0, end));
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// A double to a signed 64-bit integer with saturation; not-a-number gives 0.
std::int64_t saturate_i64(double v) {
  if (std::isnan(v)) return 0;
  // Casting a double outside the integer's range is undefined, so the bounds sit a little inside
  // ±2^63 (about 9.223e18).
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

std::string fixed_text(double value, int precision) {
  // The longest finite double has 309 integer digits. With a sign, a point and the 8 decimals
  // format_dim_decimal allows, that is 319 characters, which fits.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (r.ec != std::errc{}) return "0";
  return std::string(buf, r.ptr);
}

// For number forms without a stacked fraction, where the plain and the MTEXT spelling are the
// same.
DimNumberText both(std::string s) { return {s, s}; }

}  // namespace

DimNumberFormat primary_number_format(const doc::DimStyle& style) {
  DimNumberFormat f;
  f.decimal_separator = style.decimal_separator;
  f.round = style.round;
  f.unit = style.linear_unit;
  f.decimals = style.decimals;
  f.zero_suppression = style.zero_suppression;
  f.fraction_format = style.fraction_format;
  return f;
}

// Bit 4 of flags drops the leading zero and bit 8 the trailing ones; other bits are ignored. With
// precision 3, flags 12 and a comma separator, 0.5 goes "0.500", "0.5", ".5", ",5". Precision is
// capped at 8.
std::string format_dim_decimal(double value, std::uint8_t precision, std::uint8_t flags, std::string_view separator) {
  value = finite_or_zero(value);
  const int p = std::min<int>(precision, 8);
  std::string s = fixed_text(value, p);
  // A small negative value can round to "-0.00"; a text with no digit but zeros loses its minus.
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-.0") == std::string::npos) s.erase(0, 1);
  // Without the test for a point, "100" at precision 0 would be stripped to "1".
  if ((flags & 8) && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if ((flags & 4) && s.size() > 1) {
    if (s.starts_with("0.")) s.erase(0, 1);
    else if (s.starts_with("-0.")) s.erase(1, 1);
  }
  if (s.empty() || s == "-") s = "0";
  // The separator is swapped in last because the steps above look for '.'.
  if (!separator.empty() && separator != ".") {
    std::string out;
    for (char c : s) {
      if (c == '.') out.append(separator);
      else out.push_back(c);
    }
    s = std::move(out);
  }
  return s;
}

// Rounds to the nearest 1/2^precision and reduces the fraction. 2.375 at precision 4 is 38/16:
// whole 2, remainder 6, and the gcd 2 gives "2 3/8". format_dim_number passes magnitudes here and
// puts the sign on itself.
FractionText format_dim_fraction(double value, std::uint8_t precision, std::uint8_t fraction_format) {
  const std::int64_t d = std::int64_t{1} << std::min<int>(precision, 8);
  double scaled = std::round(static_cast<double>(d) * value);
  // 9e15 lies below 2^53, so the clamped count is still an exact integer as a double. Infinities
  // end at the clamp, and not-a-number becomes 0 in saturate_i64.
  if (!std::isnan(scaled)) scaled = std::clamp(scaled, -9e15, 9e15);
  const std::int64_t n = saturate_i64(scaled);
  FractionText f;
  f.whole = n / d;
  const std::int64_t r = n % d;
  if (r == 0) {
    f.plain = f.mtext = std::to_string(f.whole);
    f.is_zero = f.whole == 0;
    return f;
  }
  const std::int64_t g = std::gcd(r < 0 ? -r : r, d);
  const std::string a = std::to_string(r / g), b = std::to_string(d / g);
  const std::string plain = a + "/" + b;
  // In MTEXT, \S stacks the two parts: '/' draws a horizontal bar and '#' a diagonal one. Any
  // other format leaves the fraction unstacked.
  std::string stacked = fraction_format == 0 ? "\\S" + a + "/" + b + ";"
                        : fraction_format == 1 ? "\\S" + a + "#" + b + ";"
                                               : plain;
  if (f.whole == 0) {
    f.plain = plain;
    f.mtext = stacked;
  } else {
    const std::string w = std::to_string(f.whole);
    f.plain = w + " " + plain;
    f.mtext = fraction_format == 2 ? w + " " + plain : w + stacked;
  }
  return f;
}

// The low two bits choose what is shown: 0 drops zero feet and zero inches, 1 keeps both, 2 drops
// only zero inches, 3 drops only zero feet. So 0 feet 6 inches reads 6" for 0 and 3 but 0'-6" for
// 1 and 2. Zero overall still leaves one part: 0" for 0, 0' for 2.
DimNumberText feet_inches_text(bool negative, std::int64_t feet, const DimNumberText& inches, bool inches_zero,
                               std::uint8_t zero_suppression) {
  const int z = zero_suppression & 3;
  const bool show_feet = z == 1 || z == 2 || feet != 0;
  const bool show_inches = !(inches_zero && (z == 0 || z == 2) && (feet != 0 || z == 2));
  auto build = [&](const std::string& in) {
    std::string s;
    // The sign is judged on the rounded parts, so a value that rounds to nothing gets no minus.
    if (negative && (!inches_zero || feet != 0)) s += '-';
    if (show_feet) s += std::to_string(feet) + "'";
    if (show_feet && show_inches) s += '-';
    if (show_inches) s += in + "\"";
    return s;
  };
  return {build(inches.plain), build(inches.mtext)};
}

// Rounds to the style's step first, then formats by unit: with round 0.25, 1.3 becomes 1.25. A
// step that is zero, negative or not finite is ignored.
DimNumberText format_dim_number(double value, const DimNumberFormat& f) {
  value = finite_or_zero(value);
  if (f.round > 0 && std::isfinite(f.round)) {
    const double r = f.round * std::round(value / f.round);
    // Dividing by a tiny step can overflow; the unrounded value is kept then.
    if (std::isfinite(r)) value = r;
  }
  const int p = std::min<int>(f.decimals, 8);
  const std::string_view sep = f.decimal_separator;
  switch (f.unit) {
    case 1: {
      // Zero is handled apart because its logarithm is minus infinity.
      if (value == 0) return both(format_dim_decimal(0, p, f.zero_suppression & 8, sep) + "E+00");
      double e = std::floor(std::log10(std::abs(value)));
      e = std::clamp(e, -2147483648.0, 2147483647.0);
      double m = value / std::pow(10.0, e);
      if (!std::isfinite(m)) m = value * std::pow(10.0, -e);
      const double q = std::pow(10.0, p);
      // The mantissa may round up to 10 at the shown precision: 9.996 with 2 decimals would print
      // "10.00E+00", so it moves to 0.9996 with exponent 1 and prints "1.00E+01".
      if (std::round(std::abs(m) * q) / q >= 10) {
        m /= 10;
        e += 1;
      }
      if (!std::isfinite(m)) m = 0;
      const auto ei = static_cast<std::int64_t>(e);
      std::string exp = std::to_string(ei < 0 ? -ei : ei);
      if (exp.size() < 2) exp.insert(0, "0");
      return both(format_dim_decimal(m, p, f.zero_suppression & 8, sep) + "E" + (ei >= 0 ? "+" : "-") + exp);
    }
    case 3: {
      const double q = std::pow(10.0, p);
      // Rounding comes before the split into feet, so 11.999 at 2 decimals becomes 1 foot 0 inches
      // and not 12.00 inches. The 1e-12 below absorbs a quotient that lands just under a whole
      // foot.
      const double v = std::round(std::abs(value) * q) / q;
      const double feet = std::floor(v / 12 + 1e-12);
      const double inches = std::max(v - 12 * feet, 0.0);
      // Bits 4 and 8 act on the decimals of the inches; bits 1 and 2 are left to feet_inches_text.
      const std::string in = format_dim_decimal(inches, p, f.zero_suppression & 12, sep);
      return feet_inches_text(value < 0, saturate_i64(feet), both(in), inches < 0.5 / q, f.zero_suppression);
    }
    case 4: {
      const double q = std::ldexp(1.0, p);
      // Counts whole 1/q inches, so the carry into feet is exact. 30.5 at precision 4 is 488
      // sixteenths: 2 feet of 192 each, and 104 left, which is 6 1/2 inches.
      const std::int64_t n = saturate_i64(std::min(std::round(std::abs(value) * q), 9e15));
      const auto qi = static_cast<std::int64_t>(q);
      const std::int64_t feet = n / (12 * qi);
      const double inches = static_cast<double>(n - feet * 12 * qi) / q;
      FractionText fr = format_dim_fraction(inches, f.decimals, f.fraction_format);
      return feet_inches_text(value < 0, feet, {fr.plain, fr.mtext}, fr.is_zero, f.zero_suppression);
    }
    case 5: {
      FractionText fr = format_dim_fraction(std::abs(value), f.decimals, f.fraction_format);
      DimNumberText t{fr.plain, fr.mtext};
      // A negative value that rounds to zero stays "0" without a sign.
      if (value < 0 && t.plain != "0") {
        t.plain.insert(0, "-");
        t.mtext.insert(0, "-");
      }
      return t;
    }
    default:
      return both(format_dim_decimal(value, p, f.zero_suppression, sep));
  }
}

std::string format_dim_angle(double radians, std::uint8_t unit, std::uint8_t precision, std::uint8_t flags,
                             std::string_view separator) {
  radians = finite_or_zero(radians);
  const double deg = radians * 180.0 / M_PI;
  switch (unit) {
    case 1: {
      // The precision picks the smallest unit shown: degrees for 0, minutes for 1 and 2, seconds
      // from 3 up.
      const double step_seconds = precision == 0 ? 3600.0 : precision <= 2 ? 60.0 : 1.0;
      // Rounding in that smallest unit carries upward: 29.9999° in seconds is 107999.64, rounds to
      // 108000 and reads 30°0'0". A negative angle counts as 0 in this form.
      double count = std::round(deg * 3600.0 / step_seconds);
      if (!(count > 0)) count = 0;
      const std::int64_t total = saturate_i64(std::min(count * step_seconds, 9e15));
      std::string s = std::to_string(total / 3600) + "\xC2\xB0";
      if (precision >= 1) s += std::to_string(total % 3600 / 60) + "'";
      if (precision >= 3) s += std::to_string(total % 60) + "\"";
      return s;
    }
    case 2:
      return format_dim_decimal(deg / 0.9, precision, flags, separator) + "g";
    case 3:
      return format_dim_decimal(radians, precision, flags, separator) + "r";
    default:
      return format_dim_decimal(deg, precision, flags, separator) + "\xC2\xB0";
  }
}

// The number alone, scaled by the linear factor, without prefix, post text, tolerance or stacking
// codes.
std::string format_dim_measurement_plain(double value, const doc::DimStyle& style) {
  return format_dim_number(value * style.linear_factor, primary_number_format(style)).plain;
}

std::string format_dim_angle_plain(double radians, const doc::DimStyle& style) {
  // Angular zero suppression keeps its leading (1) and trailing (2) bits where the
  // decimal form has them (4 and 8).
  return format_dim_angle(radians, style.angular_unit, style.angular_decimals,
                          (4 * style.angular_zero_suppression) & 12, style.decimal_separator);
}

// Replaces each "<>" in one pass. Inserted text is not searched again, so a "<>" inside the
// measurement stays as it is.
std::string substitute_measurement(std::string_view templ, std::string_view measurement) {
  std::string out;
  std::size_t start = 0;
  while (out.size() < kMaxTextBytes) {
    const std::size_t at = templ.find("<>", start);
    if (at == std::string_view::npos) {
      append_limited(out, templ.substr(start));
      break;
    }
    append_limited(out, templ.substr(start, at - start));
    append_limited(out, measurement);
    start = at + 2;
  }
  return out;
}

// A post text without "<>" is a plain suffix: " mm" turns "25" into "25 mm".
std::string apply_dim_post(std::string_view post, std::string_view measurement) {
  if (post.find("<>") != std::string_view::npos) return substitute_measurement(post, measurement);
  std::string out;
  append_limited(out, measurement);
  append_limited(out, post);
  return out;
}

// A text made up only of zeros, points and commas, such as "0.00", is returned unsigned.
std::string signed_unless_zero(std::string_view number, char sign) {
  if (number.find_first_not_of("0.,") == std::string_view::npos) return std::string(number);
  return std::string(1, sign) + std::string(number);
}

// Joins label, text and rate with two spaces, skipping empty parts so that no stray gap appears.
std::string add_inspection_texts(std::string_view text, const doc::Dimension& dim) {
  if (!dim.marks.inspect) return std::string(text);
  std::string out;
  for (std::string_view part : {std::string_view(dim.marks.inspect->label), text, std::string_view(dim.marks.inspect->rate)}) {
    if (part.empty()) continue;
    if (!out.empty()) out += "  ";
    out += part;
  }
  cut_to_limit(out);
  return out;
}

// Builds the text from the inside out: main value or limits, post text, tolerance, alternate
// units, the dimension's own text, inspection parts. Each step wraps or extends the one before, so
// the order matters.
std::string format_dimension_text(double value, const doc::Dimension& dim, const doc::DimStyle& style,
                                  std::string_view prefix) {
  const double x = value * style.linear_factor;
  const DimNumberFormat primary = primary_number_format(style);
  // The factor goes into an MTEXT \H code, so it is written with '.' whatever separator the style
  // uses.
  const std::string scale = style.tol_scale > 0 && std::isfinite(style.tol_scale)
                                ? format_dim_decimal(style.tol_scale / 0.7, 4, 8, ".")
                                : format_dim_decimal(1 / 0.7, 4, 8, ".");
  std::string main;
  if (style.limits) {
    // tol_minus is a distance downward: 10 with plus 0.1 and minus 0.05 gives the limits 10.1 and
    // 9.95.
    const std::string upper = format_dim_number(x + style.tol_plus, primary).mtext;
    const std::string lower = format_dim_number(x - style.tol_minus, primary).mtext;
    main = "{\\H" + scale + "x;\\S" + upper + "^" + lower + ";}";
  } else {
    main = std::string(prefix) + format_dim_number(x, primary).mtext;
  }
  std::string text = apply_dim_post(style.post, main);
  if (style.tolerance && !style.limits) {
    DimNumberFormat tol = primary;
    tol.decimals = style.tol_decimals;
    tol.zero_suppression = style.tol_zero_suppression;
    // The style's rounding step must not reach the tolerance: a step of 0.5 would turn 0.1 into 0.
    tol.round = 0;
    const std::string_view post = style.post;
    const std::size_t mark = post.find("<>");
    // The tolerance repeats the part of the post text after "<>", or all of it when there is no
    // mark.
    const std::string suffix(mark == std::string_view::npos ? post : post.substr(mark + 2));
    // Equal tolerances collapse to one number behind %%p, the DXF code for plus-minus.
    if (std::abs(style.tol_plus - style.tol_minus) < 1e-12) {
      append_limited(text, "%%p" + format_dim_number(style.tol_plus, tol).mtext + suffix);
    } else {
      std::string plus = format_dim_number(style.tol_plus, tol).mtext + suffix;
      if (!(style.tol_plus < 0)) plus = signed_unless_zero(plus, '+');
      std::string minus = format_dim_number(style.tol_minus, tol).mtext + suffix;
      if (style.tol_minus >= 0) {
        minus = signed_unless_zero(minus, '-');
      } else {
        // A negative tol_minus lies above the value, so -0.02 is shown as +0.02.
        minus.erase(0, minus.find_first_not_of('-'));
        minus.insert(0, "+");
      }
      const std::string align =
          style.tol_just == 1 ? std::string{} : "\\A" + std::to_string(std::min<int>(style.tol_just, 2)) + ";";
      append_limited(text, "{\\H" + scale + "x;" + align + "\\S" + plus + "^" + minus + ";}");
    }
  }
  if (style.alt) {
    DimNumberFormat alt = primary;
    alt.decimals = style.alt_decimals;
    alt.zero_suppression = style.alt_zero_suppression;
    alt.round = style.alt_round;
    alt.unit = style.alt_unit;
    // Units 6 and 7 are the forms of 4 and 5 with unstacked fractions. Any other value outside 1
    // to 5 falls back to decimal.
    if (style.alt_unit == 6 || style.alt_unit == 7) {
      alt.unit = style.alt_unit == 6 ? 4 : 5;
      alt.fraction_format = 2;
    } else if (style.alt_unit < 1 || style.alt_unit > 5) {
      alt.unit = 2;
    }
    append_limited(text, " [" + apply_dim_post(style.alt_post, format_dim_number(x * style.alt_factor, alt).mtext) + "]");
  }
  // An override of only white space blanks the text. In any other, "<>" stands for all that was
  // built above, tolerance and alternate units included: "2x <>" over "R5" gives "2x R5".
  if (!dim.text.empty()) {
    const bool visible = dim.text.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
    text = visible ? substitute_measurement(dim.text, text) : std::string{};
  }
  return add_inspection_texts(text, dim);
}

// Turns the diameter sign into %%c and keeps literal percent signs from being read as the start of
// a code. The remaining bytes are copied unchanged.
std::string text_to_dxf_percent_codes(std::string_view text) {
  static constexpr std::string_view kDiameter = "\xE2\x8C\x80";  // U+2300
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(kDiameter)) {
      out += "%%c";
      i += kDiameter.size();
      continue;
    }
    if (text[i] == '%') {
      const std::string_view rest = text.substr(i + 1);
      // %%% is the code for one literal percent sign. It is needed before another '%' and before a
      // diameter sign, whose %%c would otherwise run together with it; "50%" needs no change.
      out += rest.starts_with('%') || rest.starts_with(kDiameter) ? "%%%" : "%";
      ++i;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace quodra::render
