// Arc constructions from two points and one more value.
#include "geom/arc_constructions.h"

#include <algorithm>
#include <cmath>

namespace quodra::geom {

namespace {

// Finds the centre and radius of an arc from two points and one more value, and stores it
// counter-clockwise, so input that turns clockwise has its ends swapped. The builders refuse
// values that define no arc, then pass the result through a last check for non-finite fields and
// tiny radii. The chord-length builder turns its chord into an angle and relies on the
// centre-and-angle one.
std::optional<ArcGeom> accepted(ArcGeom arc) {
  if (!std::isfinite(arc.center.x) || !std::isfinite(arc.center.y) || !std::isfinite(arc.radius) ||
      !std::isfinite(arc.start_angle) || !std::isfinite(arc.end_angle) || !(arc.radius > 1e-9))
    return std::nullopt;
  return arc;
}

Vec2 left_normal(Vec2 u) { return {-u.y, u.x}; }

}  // namespace

double angle_from(Vec2 c, Vec2 p) { return normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }

std::optional<ArcGeom> arc_start_center_angle(Vec2 s, Vec2 c, double a) {
  if (!std::isfinite(a) || std::abs(a) < 1e-12) return std::nullopt;
  double r = length(s - c);
  double a0 = angle_from(c, s);
  // An angle of 7 becomes 2π, so the end normalizes back to the start, which stands for a full
  // circle.
  a = std::clamp(a, -kTau, kTau);
  ArcGeom arc{c, r, a0, a0};
  if (a > 0) arc.end_angle = normalize_angle(a0 + a);
  else arc.start_angle = normalize_angle(a0 + a);
  return accepted(arc);
}

std::optional<ArcGeom> arc_start_center_length(Vec2 s, Vec2 c, double l) {
  double r = length(s - c);
  if (!std::isfinite(l) || std::abs(l) < 1e-12 || r <= 1e-9 || std::abs(l) > 2 * r + 1e-9) return std::nullopt;
  // The length may exceed the diameter by 1e-9, and asin of a ratio above 1 would be NaN.
  double h = std::asin(std::min(1.0, std::abs(l) / (2 * r)));
  return arc_start_center_angle(s, c, l > 0 ? 2 * h : kTau - 2 * h);
}

std::optional<ArcGeom> arc_start_end_angle(Vec2 s, Vec2 e, double a) {
  if (!std::isfinite(a) || std::abs(a) < 1e-9 || std::abs(a) >= kTau - 1e-9 || length(s - e) <= 1e-9)
    return std::nullopt;
  Vec2 p = s, q = e;
  if (a <= 0) {
    std::swap(p, q);
    a = -a;
  }
  double chord = length(q - p);
  double h = a / 2;
  double radius = chord / (2 * std::sin(h));
  // Past half a turn the tangent is negative, which moves the centre across the chord without a
  // separate branch.
  double d = (chord / 2) / std::tan(h);
  Vec2 center = point_midpoint(p, q) + left_normal(unit_or_zero(q - p)) * d;
  return accepted(ArcGeom{center, radius, angle_from(center, p), angle_from(center, q)});
}

std::optional<ArcGeom> arc_start_end_direction(Vec2 s, Vec2 e, Vec2 d) {
  Vec2 u = unit_or_zero(d);
  if (u.x == 0 && u.y == 0) return std::nullopt;
  if (length(s - e) <= 1e-9) return std::nullopt;
  Vec2 v = e - s;
  double k = 2 * cross(u, v);
  if (!(std::abs(k) >= std::max(length(v), 1.0) * 1e-12)) return std::nullopt;
  // Signed distance from s to the centre along the left normal; negative means a clockwise arc.
  // From (0,0) to (2,0) leaving along (0,1), k is -4, t is -1 and the centre is (1,0).
  double t = dot(v, v) / k;
  Vec2 center = s + left_normal(u) * t;
  double radius = length(center - s);
  if (t > 0) return accepted(ArcGeom{center, radius, angle_from(center, s), angle_from(center, e)});
  return accepted(ArcGeom{center, radius, angle_from(center, e), angle_from(center, s)});
}

std::optional<ArcGeom> arc_start_end_radius(Vec2 s, Vec2 e, double r) {
  double c = length(s - e);
  if (!std::isfinite(r) || c < 1e-9 || c / 2 - 1e-9 > std::abs(r)) return std::nullopt;
  // Half the chord may exceed the radius by 1e-9, which would make the root's argument negative.
  double h = std::sqrt(std::max(0.0, r * r - c * c / 4));
  Vec2 n = left_normal(unit_or_zero(e - s));
  Vec2 m = point_midpoint(s, e);
  Vec2 center = r > 0 ? m + n * h : m - n * h;
  return accepted(ArcGeom{center, std::abs(r), angle_from(center, s), angle_from(center, e)});
}

}  // namespace quodra::geom
