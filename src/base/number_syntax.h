// The strict number syntax of stored values: what the DXF reader, the pair accessors and
// the header texts accept as an integer or a real, with no blanks, hexadecimal or separators.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::base {

/// An optional sign and one or more ASCII digits, in the 64-bit range; anything else is none.
std::optional<std::int64_t> parse_int64(std::string_view text);

/// The same syntax in the signed 32-bit range.
std::optional<std::int32_t> parse_int32(std::string_view text);

/// An optional sign, then digits with an optional fraction (1, 1., 1.5, .5) and exponent,
/// or inf, infinity or nan in any case; the nearest double (overflow gives an infinity).
std::optional<double> parse_real(std::string_view text);

/// The syntax of parse_real without the words inf, infinity and nan: what typed input
/// and header texts accept.
std::optional<double> parse_decimal_real(std::string_view text);

/// The same as parse_real, answering through out, for hot loops.
bool parse_real(std::string_view text, double& out);

/// The same as parse_int64, answering through out, for hot loops.
bool parse_int64(std::string_view text, std::int64_t& out);

/// Truncates toward zero, saturating at the 64-bit limits; NaN gives 0.
std::int64_t real_to_int_saturating(double x);

}  // namespace quodra::base
