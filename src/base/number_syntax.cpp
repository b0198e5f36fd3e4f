// Strict integer and real parsing over std::from_chars, which is exact and locale-free.
#include "base/number_syntax.h"

#include "base/fast_decimal.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <limits>
#include <string>

namespace quodra::base {

std::optional<std::int64_t> parse_int64(std::string_view text) {
  std::int64_t v;
  if (!parse_int64(text, v)) return std::nullopt;
  return v;
}

bool parse_int64(std::string_view text, std::int64_t& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;
  // Accumulate as a negative number so that the smallest value has room.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d > 9) return false;
    if (value < (kMin + std::int64_t(d)) / 10) return false;
    value = value * 10 - std::int64_t(d);
  }
  if (!negative) {
    if (value == kMin) return false;
    value = -value;
  }
  out = value;
  return true;
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
  // Group codes are short: a dedicated loop keeps the reader's hot path cheap.
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return std::nullopt;
  std::int64_t value = 0;
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d > 9) return std::nullopt;
    value = value * 10 + d;
    if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return std::int32_t(value);
}

std::optional<double> parse_real(std::string_view text) {
  double v;
  if (!parse_real(text, v)) return std::nullopt;
  return v;
}

bool parse_real(std::string_view text, double& out) {
  if (detail::fast_decimal(text.data(), text.data() + text.size(), out)) return true;
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end) return false;
  // from_chars takes a leading '-' but no '+'; a '+' must not be followed by another sign.
  if (*p == '+') {
    ++p;
    if (p == end || *p == '-' || *p == '+') return false;
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow: strtod in the C locale gives the nearest double (an
    // infinity, zero or a subnormal); from_chars leaves the value unset here.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(p, end);
    out = strtod_l(copy.c_str(), nullptr, c_locale);
    return true;
  }
  if (ec != std::errc()) return false;
  // from_chars also takes nan(chars), which is not DXF syntax.
  if (std::isnan(value) && text.back() == ')') return false;
  out = value;
  return true;
}

std::optional<double> parse_decimal_real(std::string_view text) {
  // An exponent's e is the only letter of the decimal form.
  for (char c : text)
    if (c != 'e' && c != 'E' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
  return parse_real(text);
}

std::int64_t real_to_int_saturating(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kTwo63 = 9223372036854775808.0;
  if (x >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (x < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace quodra::base
