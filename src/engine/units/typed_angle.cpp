// Typed angles in the drawing's angle settings.
#include "engine/units/typed_angle.h"

#include <cmath>

#include "doc/header_vars.h"
#include "base/utf8.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

// Collects the angle settings from a header, then applies them to typed text. A plain angle is
// turned by the sense and the base direction, while prefixed or absolute readings skip both.
AngleSettings angle_settings(const doc::HeaderMap& header) {
  AngleSettings s;
  if (const doc::HeaderValue* v = doc::header_var(header, "AUNITS")) s.aunits = doc::header_value_as_int(*v).value_or(0);
  if (const doc::HeaderValue* v = doc::header_var(header, "ANGBASE")) {
    auto r = doc::header_value_as_real(*v);
    if (r && std::isfinite(*r)) s.angbase = *r;
  }
  if (const doc::HeaderValue* v = doc::header_var(header, "ANGDIR")) {
    auto i = doc::header_value_as_int(*v);
    s.clockwise = i && *i != 0;
  }
  return s;
}

std::optional<double> parse_angle_text(const AngleSettings& settings, std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  // Tested before "<<", which would also match and leave a stray "<" in the number.
  if (t.starts_with("<<<")) {
    auto r = parse_angle(t.substr(3), settings.aunits);
    if (!r) return std::nullopt;
    return r->radians;
  }
  if (t.starts_with("<<")) {
    auto r = parse_angle(t.substr(2), 0);
    if (!r) return std::nullopt;
    return r->radians;
  }
  auto r = parse_angle(t, settings.aunits);
  if (!r) return std::nullopt;
  if (r->absolute) return r->radians;
  // The sense is applied before the base: 90 degrees typed clockwise with a base of π/2 gives -π/2
  // + π/2 = 0.
  double v = (settings.clockwise ? -r->radians : r->radians) + settings.angbase;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace quodra::engine
