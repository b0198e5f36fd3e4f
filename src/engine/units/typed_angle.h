// Angles typed by the user, read in the drawing's angle settings (AUNITS, ANGBASE,
// ANGDIR) with the "<<" and "<<<" overrides that bypass the zero direction and sense.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/header_value.h"

namespace quodra::engine {

struct AngleSettings {
  std::int64_t aunits = 0;
  double angbase = 0.0;  // radians
  bool clockwise = false;
  friend bool operator==(const AngleSettings&, const AngleSettings&) = default;
};

/// AUNITS, ANGBASE and ANGDIR of a header; values of the wrong kind count as 0.
AngleSettings angle_settings(const doc::HeaderMap& header);

/// A typed angle as a direction in radians (not normalised); none when it does not read.
std::optional<double> parse_angle_text(const AngleSettings& settings, std::string_view text);

}  // namespace quodra::engine
