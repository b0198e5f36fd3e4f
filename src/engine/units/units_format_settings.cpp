// Unit settings of a drawing and angle texts.
#include "engine/units/units_format_settings.h"

#include <cmath>

#include "doc/header_vars.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

// Reads the unit variables out of a drawing's header into one plain struct, which the angle writer
// then uses without going back to the drawing.
UnitsFormatSettings units_format_settings(const doc::Drawing& drawing) {
  UnitsFormatSettings s;
  s.lunits = doc::header_int_or(drawing.header, "LUNITS", 2);
  s.luprec = doc::header_int_or(drawing.header, "LUPREC", 4);
  s.angles = angle_settings(drawing.header);
  s.auprec = doc::header_int_or(drawing.header, "AUPREC", 0);
  return s;
}

std::string format_angle_text(const UnitsFormatSettings& settings, double angle, double base, bool relative) {
  double a = std::isfinite(angle) ? angle : 0.0;
  const std::int64_t aunits = settings.angles.aunits;
  if (!relative && aunits == 4) return format_angle(a, aunits, settings.auprec);
  // The base comes off before the turn: 90° from a base of 30° is 60°, clockwise -60°.
  if (std::isfinite(base)) a -= base;
  if (settings.angles.clockwise) a = -a;
  a += 0.0;  // never a negative zero
  const std::int64_t shown = aunits == 4 ? 0 : aunits;
  std::string text = format_angle(a, shown, settings.auprec);
  // Bearings were replaced by 0 above, so the sign marks plain degrees.
  if (shown < 1 || shown > 4) text += "°";
  return text;
}

}  // namespace quodra::engine
