// Effective styles, measurements and measurement texts of dimensions.
#include "engine/properties/dimension_measure.h"

#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/forms/style_json.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

using nlohmann::json;

// Starts from the standard style, replaces it with the first style of that name in the drawing,
// then lays the dimension's overrides on top. The result is a copy, so the drawing's own style is
// untouched.
doc::DimStyle effective_dim_style(const doc::Drawing& drawing, const doc::Dimension& dim) {
  doc::DimStyle style = doc::standard_dim_style();
  for (const auto& s : drawing.dim_styles)
    if (base::ascii_iequal(s.name, dim.style)) {
      style = s;
      break;
    }
  if (!dim.overrides || dim.overrides->empty()) return style;
  for (const auto& [key, value] : *dim.overrides) {
    auto field = dim_style_field_name(key);
    if (!field) continue;
    // The form is rebuilt from the current style for each override. A value that makes the form
    // unreadable is then dropped alone, and the overrides accepted before it stay.
    json form = doc::dim_style_to_value(style);
    form[std::string(*field)] = value.get();
    if (auto applied = doc::dim_style_from_value(form)) style = std::move(*applied);
  }
  return style;
}

bool is_angular_dimension(const doc::Dimension& dim) {
  return std::holds_alternative<doc::DimKind::Angular>(dim.kind.v) ||
         std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v);
}

namespace {

using geom::Vec2;

// The unsigned angle from 0 to pi. atan2 needs no unit vectors, because both arguments grow by the
// same factor.
double angle_between(Vec2 a, Vec2 b) {
  double c = geom::cross(a, b), d = geom::dot(a, b);
  return std::fabs(std::atan2(c, d));
}

}  // namespace

// Works in the xy plane; z is ignored. Angles come out in radians. Kinds other than linear and
// aligned keep the stored text position.
DimensionDisplay dimension_display(const doc::Dimension& dim) {
  const Vec2 d10 = dim.defpt.xy(), d13 = dim.p13.xy(), d14 = dim.p14.xy(), d15 = dim.p15.xy(), d16 = dim.p16.xy();
  DimensionDisplay out;
  out.text_position = dim.text_mid.xy();
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::DimKind::Linear> || std::is_same_v<K, doc::DimKind::Aligned>) {
          Vec2 dir;
          if constexpr (std::is_same_v<K, doc::DimKind::Linear>)
            dir = {std::cos(k.rotation), std::sin(k.rotation)};
          else
            dir = geom::unit_or_zero(d14 - d13);
          // The distance is projected on the measuring direction. From (0,0) to (3,4), a linear
          // dimension with rotation 0 gives 3 and an aligned one gives 5.
          out.measurement = std::fabs(geom::dot(d14 - d13, dir));
          // The dimension line passes through defpt along dir; the text sits at the
          // middle of the two extension-line feet.
          Vec2 a = d10 + dir * geom::dot(d13 - d10, dir);
          Vec2 b = d10 + dir * geom::dot(d14 - d10, dir);
          // A position the user chose is kept. Otherwise, with those points and defpt (0,10), the
          // feet are (0,10) and (3,10) and the text goes to (1.5,10).
          if (!dim.user_text_pos) out.text_position = (a + b) * 0.5;
        } else if constexpr (std::is_same_v<K, doc::DimKind::Angular>) {
          out.measurement = angle_between(d14 - d13, d10 - d15);
          (void)d16;
        } else if constexpr (std::is_same_v<K, doc::DimKind::Angular3P>) {
          // p15 is the vertex here, while the case above takes the angle between two separate
          // lines.
          out.measurement = angle_between(d13 - d15, d14 - d15);
        } else if constexpr (std::is_same_v<K, doc::DimKind::Diameter>) {
          out.measurement = geom::length(d10 - d15);
        } else if constexpr (std::is_same_v<K, doc::DimKind::Radius>) {
          out.measurement = geom::length(d15 - d10);
        } else if constexpr (std::is_same_v<K, doc::DimKind::Ordinate>) {
          out.measurement = k.x_type ? std::fabs(d13.x - d10.x) : std::fabs(d13.y - d10.y);
        } else {
          // Arc length: the distance from p15 as radius times the angle in radians.
          out.measurement = geom::length(d13 - d15) * angle_between(d13 - d15, d14 - d15);
        }
      },
      dim.kind.v);
  return out;
}

namespace {

// Leading (4) and trailing (8) zero suppression of a decimal text.
std::string suppress_zeros(std::string t, std::uint8_t flags) {
  // Without a point the zeros are significant: "100" must not become "1". Trailing zeros go first,
  // so "0.000" ends as "0"; dropping the leading zero first would leave nothing.
  if ((flags & 8) && t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  if (flags & 4) {
    bool neg = t.starts_with('-');
    std::string_view body = std::string_view(t).substr(neg ? 1 : 0);
    // The sign is put back in front: "-0.5" becomes "-.5".
    if (body.starts_with("0.")) t = (neg ? "-" : "") + std::string(body.substr(1));
  }
  return t;
}

std::string with_separator(std::string t, std::string_view sep) {
  if (sep.empty() || sep == ".") return t;
  auto pos = t.find('.');
  if (pos != std::string::npos) t.replace(pos, 1, sep);
  return t;
}

}  // namespace

// Scaling comes before rounding: 10.3 with factor 2 and rounding 0.5 gives 20.6, then 20.5. The
// separator is replaced last, because zero suppression looks for a point.
std::string format_dim_linear(double measurement, const doc::DimStyle& s) {
  double v = measurement * s.linear_factor;
  if (std::isfinite(s.round) && s.round > 0) v = std::round(v / s.round) * s.round;
  const std::int64_t unit = s.linear_unit >= 1 && s.linear_unit <= 5 ? s.linear_unit : 2;
  std::string t = format_distance(v, unit, s.decimals);
  if (unit == 2) t = suppress_zeros(std::move(t), s.zero_suppression);
  return with_separator(std::move(t), s.decimal_separator);
}

std::string format_dim_angle(double radians, std::uint8_t unit, std::uint8_t precision, std::uint8_t zero_flags,
                             std::string_view separator) {
  const int p = std::min<int>(precision, 8);
  double deg = radians * 57.29577951308232;
  std::string t;
  switch (unit) {
    // Returns directly, so zero flags and separator have no effect on this unit.
    case 1: return format_dms(deg, p);
    // A right angle is 90 / 0.9 = 100 gradians. The suffix is added after suppression, which needs
    // the digits at the end of the text.
    case 2: t = suppress_zeros(fmt::format("{:.{}f}", deg / 0.9, p), zero_flags) + "g"; break;
    case 3: t = suppress_zeros(fmt::format("{:.{}f}", radians, p), zero_flags) + "r"; break;
    default: t = suppress_zeros(fmt::format("{:.{}f}", deg, p), zero_flags) + "\xC2\xB0"; break;
  }
  return with_separator(std::move(t), separator);
}

// Splits at the first "<>", the place of the measurement: "R<> TYP" gives "R" and " TYP". Without
// the mark, the whole text is the second part.
std::pair<std::string, std::string> split_dim_text_override(std::string_view text) {
  auto pos = text.find("<>");
  if (pos == std::string_view::npos) return {std::string(), std::string(text)};
  return {std::string(text.substr(0, pos)), std::string(text.substr(pos + 2))};
}

}  // namespace quodra::engine
