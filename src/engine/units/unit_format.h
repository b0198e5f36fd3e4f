// Lengths and angles as text in the drawing's unit formats (LUNITS/LUPREC and
// AUNITS/AUPREC): what property rows and prompts show the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::engine {

/// |value| to p decimals by decimal rounding (half away from zero) on 15 significant
/// digits; non-finite values as "NaN", "inf", "-inf".
std::string format_decimal(double value, int p);
/// The value of each ASCII digit of the text, in order; signs, points and letters are passed over.
std::vector<int> decimal_digits(std::string_view text);

/// The linear unit formats, by their LUNITS code.
enum class LinearUnitFormat : std::uint8_t { Scientific = 1, Decimal = 2, Engineering = 3, Architectural = 4, Fractional = 5 };
/// The angular unit formats, by their AUNITS code.
enum class AngleUnitFormat : std::uint8_t { DecimalDegrees = 0, DegMinSec = 1, Grads = 2, Radians = 3, Surveyor = 4 };

/// The format of a LUNITS value; any other value is Decimal.
LinearUnitFormat linear_unit_format(std::int64_t lunits);
/// The format of an AUNITS value; any other value is Decimal Degrees.
AngleUnitFormat angle_unit_format(std::int64_t aunits);

/// A length: 1 scientific, 3 engineering, 4 architectural, 5 fractional, anything else
/// decimal; precision clamped to 0..8; a non-finite value gives "0".
std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec);

/// An angle in radians, normalised to one turn: 1 degrees/minutes/seconds, 2 grads,
/// 3 radians, 4 surveyor's bearing, anything else decimal degrees; precision 0..8.
std::string format_angle(double angle, std::int64_t aunits, std::int64_t auprec);

/// 0 for a value that would print as a full turn at that precision, else the value.
double wrap_full_turn(double value, double full_turn, int precision);

/// The name of an INSUNITS code ("Unitless" for 0 and unknown codes).
std::string_view insunits_name(std::int64_t code);

/// Degrees as "45d30'0\"" with the fields the precision asks for.
std::string format_dms(double degrees, int precision);

}  // namespace quodra::engine
