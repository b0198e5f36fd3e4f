// The coordinate grammar of typed points.
#include "engine/session/typed_point.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "base/ascii.h"
#include "doc/header_vars.h"

namespace quodra::engine {

namespace {
std::optional<std::vector<double>> numbers(std::string_view s, char sep) {
  std::vector<double> out;
  while (true) {
    std::size_t at = s.find(sep);
    std::optional<double> v = doc::parse_strict_real(base::trim_ascii(s.substr(0, at)));
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}
}  // namespace

std::optional<TypedPoint> parse_point_text(std::string_view text, const geom::Vec3& last) {
  std::string_view s = base::trim_ascii(text);
  bool relative = !s.empty() && s.front() == '@';
  if (relative) s.remove_prefix(1);
  if (relative && base::trim_ascii(s).empty()) return TypedPoint{last.x, last.y, last.z, TypedPoint::Form::Relative};
  if (std::size_t lt = s.find('<'); lt != std::string_view::npos) {
    auto parts = numbers(s, '<');
    if (!parts || parts->size() != 2) return std::nullopt;
    double a = (*parts)[1] * std::numbers::pi / 180.0;
    double d = (*parts)[0];
    double bx = relative ? last.x : 0.0, by = relative ? last.y : 0.0;
    return TypedPoint{bx + d * std::cos(a), by + d * std::sin(a), relative ? last.z : 0.0, TypedPoint::Form::Polar};
  }
  auto parts = numbers(s, ',');
  if (!parts || parts->size() < 2 || parts->size() > 3) return std::nullopt;
  TypedPoint p{(*parts)[0], (*parts)[1], parts->size() == 3 ? (*parts)[2] : 0.0,
               relative ? TypedPoint::Form::Relative : TypedPoint::Form::Absolute};
  if (relative) {
    p.x += last.x;
    p.y += last.y;
    p.z = parts->size() == 3 ? p.z + last.z : last.z;
  }
  return p;
}

}  // namespace quodra::engine
