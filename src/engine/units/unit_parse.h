// Typed lengths and angles read back in every unit format, whatever the drawing's
// LUNITS and AUNITS are: feet and inches, fractions, DMS, grads, radians, bearings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::engine {

/// A typed angle in radians. A relative reading still needs the drawing's ANGBASE and
/// ANGDIR; an absolute one (a surveyor's bearing or compass letter) is a direction
/// measured counter-clockwise from east already.
struct AngleReading {
  double radians = 0.0;
  bool absolute = false;
  friend bool operator==(const AngleReading&, const AngleReading&) = default;
};

/// A typed length: a plain number, feet and inches (5'-6 1/2"), inches with a fraction
/// (6 1/2, 13/2, 3/4"); none when it does not read or is not finite.
std::optional<double> parse_distance(std::string_view text);

/// "3/4" (each side trimmed) as 0.75; without '/', the whole text read as it is.
/// None when a side does not read or the divisor is zero.
std::optional<double> parse_fraction(std::string_view text);

/// Degrees from "45d30'15\"", "45d30", "-10d30'" or a plain number; minutes and
/// seconds must lie in 0..60.
std::optional<double> parse_dms(std::string_view text);

/// Radians of `degrees`: the double nearest the exact value, where a plain product with
/// a rounded π/180 may land a step away.
double radians_of_degrees(double degrees);

/// Degrees of a stored angle for showing: the plain product with 180/π, unless a
/// decimal of 15 significant digits lies within its rounding and reads back (as a typed
/// angle or a number of degrees is read) as the same radians: 30 typed shows as 30, not
/// 29.999999999999996 or 30.000000000000004.
double degrees_of_radians(double radians);

/// The unit direction (cos a, sin a), exact where the angle is a whole number of degrees
/// that is a multiple of 30 or 45, as typed (times π/180) or as the nearest double of
/// its exact value: 30 degrees gives y = 0.5
/// and 90 gives (0, 1), not the cosine of a rounded π/2.
struct UnitDirection {
  double x = 1.0;
  double y = 0.0;
};
UnitDirection unit_direction(double radians);

/// A typed angle: "100g", "1.5r", a bearing "N 45d E", a compass letter (AUNITS 4
/// only), a number in the unit of aunits, or DMS text.
std::optional<AngleReading> parse_angle(std::string_view text, std::int64_t aunits);

}  // namespace quodra::engine
