// The coordinate grammar of typed points and the point filter words.
#include "engine/session/typed_point.h"

#include <cmath>
#include <vector>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/header_vars.h"
#include "base/utf8.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// A distance in any unit format; a plain number that overflows stays infinite, so
// "1e999,0" is an invalid point rather than text.
std::optional<double> component(std::string_view s) {
  s = base::trim_unicode(s);
  if (auto d = parse_distance(s)) return d;
  return base::parse_decimal_real(s);
}

std::optional<std::vector<double>> components(std::string_view s) {
  std::vector<double> out;
  while (out.size() < 4) {  // a fourth component is read only to refuse the entry
    // Without a comma, at is npos and substr takes all that is left, which makes this the last
    // component.
    std::size_t at = s.find(',');
    std::optional<double> v = component(s.substr(0, at));
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
  return out;
}

// Removes at most one c and the blanks after it; text that starts otherwise comes back untouched.
std::string_view drop_prefix(std::string_view s, char c) {
  if (!s.empty() && s.front() == c) s = base::trim_unicode(s.substr(1));
  return s;
}

}  // namespace

// Returns the bare offset, not added to any point: "@5<90" splits into the distance 5 and the
// angle text "90". Both the @ and the < are required, the distance must be a plain decimal, and
// infinite values are refused here, unlike in parse_point_text.
std::optional<PolarOffset> parse_polar_offset(std::string_view text, const AngleSettings& angles) {
  const std::string_view s = base::trim_unicode(text);
  if (!s.starts_with('@')) return std::nullopt;
  const std::size_t lt = s.find('<', 1);
  if (lt == std::string_view::npos) return std::nullopt;
  const std::optional<double> d = base::parse_decimal_real(base::trim_unicode(s.substr(1, lt - 1)));
  const std::optional<AngleReading> a = parse_angle(base::trim_unicode(s.substr(lt + 1)), angles.aunits);
  if (!d || !a || !std::isfinite(*d) || !std::isfinite(a->radians)) return std::nullopt;
  return PolarOffset{*d, a->radians};
}

std::optional<TypedPoint> parse_point_text(std::string_view text, const geom::Vec3& last, const AngleSettings& angles) {
  std::string_view s = base::trim_unicode(text);
  if (s.empty()) return std::nullopt;
  s = drop_prefix(s, '*');
  s = drop_prefix(s, '#');
  const bool relative = !s.empty() && s.front() == '@';
  if (relative) s = drop_prefix(drop_prefix(s, '@'), '*');
  // A lone "@" repeats the last point, z included.
  if (relative && s.empty()) return TypedPoint{last.x, last.y, last.z, TypedPoint::Form::Relative, true};

  if (std::size_t lt = s.find('<'); lt != std::string_view::npos) {
    std::optional<double> d = component(s.substr(0, lt));
    std::string_view rest = s.substr(lt + 1);
    // "d<<a" keeps its "<<" so that the angle reader ignores ANGBASE and ANGDIR.
    std::optional<double> a = rest.starts_with("<") ? parse_angle_text(angles, s.substr(lt)) : parse_angle_text(angles, rest);
    if (!d || !a) return std::nullopt;
    const UnitDirection u = unit_direction(*a);
    TypedPoint p{*d * u.x, *d * u.y, 0.0, TypedPoint::Form::Polar, true};
    // With last (2, 3, 7), a distance of 10 along the direction (0, 1) gives (2, 13, 7) when
    // relative and (0, 10, 7) when not. Both take z from last, but only the second marks it as not
    // typed.
    if (relative) {
      p.x += last.x;
      p.y += last.y;
      p.z = last.z;
      p.form = TypedPoint::Form::RelativePolar;
    } else {
      p.z = last.z;
      p.z_typed = false;
    }
    return p;
  }

  auto c = components(s);
  // A single number is no point, which leaves submit_text_input free to read it as a direct
  // distance. Infinite components do pass, and that caller refuses them.
  if (!c || c->size() < 2 || c->size() > 3) return std::nullopt;
  const bool three = c->size() == 3;
  TypedPoint p{(*c)[0], (*c)[1], three ? (*c)[2] : 0.0, relative ? TypedPoint::Form::Relative : TypedPoint::Form::Absolute,
               true};
  // With last (10, 20, 5), "@3,4" gives (13, 24, 5), its missing z counting as a typed offset of
  // 0, while "3,4" gives (3, 4, 5) with z_typed false.
  if (relative) {
    p.x += last.x;
    p.y += last.y;
    p.z += last.z;
  } else if (!three) {
    p.z = last.z;
    p.z_typed = false;
  }
  return p;
}

// The last point shifts the coordinates but never decides whether the text parses, so any value of
// it gives the same answer.
bool is_point_text(std::string_view text, const geom::Vec3& last, const AngleSettings& angles) {
  return parse_point_text(text, last, angles).has_value();
}

// The letters must stand in x, y, z order: ".XY" matches, ".yx" does not.
std::optional<FilterAxes> parse_point_filter(std::string_view word) {
  const std::string w = base::ascii_to_lower(word);
  if (w == ".x") return FilterAxes{true, false, false};
  if (w == ".y") return FilterAxes{false, true, false};
  if (w == ".z") return FilterAxes{false, false, true};
  if (w == ".xy") return FilterAxes{true, true, false};
  if (w == ".xz") return FilterAxes{true, false, true};
  if (w == ".yz") return FilterAxes{false, true, true};
  return std::nullopt;
}

// Appends without clearing out. For the axes of ".xz", wanted true adds "XZ" and wanted false adds
// "Y", the axis still missing.
void point_filter_letters(const FilterAxes& axes, bool wanted, std::string& out) {
  if (axes.x == wanted) out += 'X';
  if (axes.y == wanted) out += 'Y';
  if (axes.z == wanted) out += 'Z';
}

}  // namespace quodra::engine
