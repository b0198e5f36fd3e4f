// The drawing's settings for showing lengths and angles, read once from its header,
// and an angle written as the user sees it under them.
#pragma once

#include <cstdint>
#include <string>

#include "doc/drawing.h"
#include "engine/units/typed_angle.h"

namespace quodra::engine {

struct UnitsFormatSettings {
  std::int64_t lunits = 2;  ///< LUNITS: 1 scientific ... 5 fractional
  std::int64_t luprec = 4;  ///< LUPREC
  AngleSettings angles;     ///< AUNITS, ANGBASE, ANGDIR
  std::int64_t auprec = 0;  ///< AUPREC
  friend bool operator==(const UnitsFormatSettings&, const UnitsFormatSettings&) = default;
};

/// LUNITS (2 when missing or not a number), LUPREC (4), the angle settings and AUPREC (0).
UnitsFormatSettings units_format_settings(const doc::Drawing& drawing);

/// An angle in radians as text. A bearing (AUNITS 4) that is not relative is written as
/// it stands; otherwise the angle is taken from `base` (when finite), turned by ANGDIR,
/// and written in AUNITS, a relative bearing as decimal degrees. Decimal degrees end in
/// "°". A non-finite angle counts as 0.
std::string format_angle_text(const UnitsFormatSettings& settings, double angle, double base, bool relative);

}  // namespace quodra::engine
