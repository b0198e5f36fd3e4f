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

/// One word as a number, or "a/b" as a ÷ b (b not 0); none otherwise.
std::optional<double> parse_number_or_fraction(std::string_view word);

/// A typed length: a plain number, feet and inches (5'-6 1/2"), inches with a fraction
/// (6 1/2, 13/2, 3/4"); none when it does not read or is not finite.
std::optional<double> parse_distance(std::string_view text);

/// Degrees from "45d30'15\"", "45d30", "-10d30'" or a plain number; minutes and
/// seconds must lie in 0..60.
std::optional<double> parse_dms(std::string_view text);

/// A typed angle: "100g", "1.5r", a bearing "N 45d E", a compass letter (AUNITS 4
/// only), a number in the unit of aunits, or DMS text.
std::optional<AngleReading> parse_angle(std::string_view text, std::int64_t aunits);

}  // namespace quodra::engine
