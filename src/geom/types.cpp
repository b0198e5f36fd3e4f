// The small closed-form helpers over the kernel's value types.
#include "geom/types.h"

#include <bit>
#include <cstdint>

namespace quodra::geom {

// The result lies in [0, kTau); a non-finite angle gives 0.
double normalize_angle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, kTau);
  if (r < 0.0) r += kTau;
  // A tiny negative remainder such as -1e-20 rounds to kTau itself when the turn is added, which
  // would break the half-open range.
  if (r >= kTau) r = 0.0;
  return r;
}

// Counter-clockwise sweep from start to end. Coinciding ends mean a full turn, not an empty arc:
// 3π/2 to π/2 gives π, 1 to 1 gives kTau.
double arc_sweep(double start, double end) {
  double s = normalize_angle(end - start);
  return s <= kSweepTol ? kTau : s;
}

namespace {
// Adding first is more exact for tiny values, but two huge ones would overflow, so those are
// halved before the sum.
double half_sum(double a, double b) {
  constexpr double half_max = std::numeric_limits<double>::max() / 2;
  if (std::fabs(a) <= half_max && std::fabs(b) <= half_max) return (a + b) / 2;
  return a / 2 + b / 2;
}

// A finite box from -1.5e308 to 1.5e308 would measure infinite; it reports the largest double
// instead. Infinite ends pass through.
double saturating_span(double lo, double hi) {
  double w = hi - lo;
  if (std::isinf(w) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return w;
}
}  // namespace

Vec2 point_midpoint(Vec2 a, Vec2 b) { return {half_sum(a.x, b.x), half_sum(a.y, b.y)}; }

Vec2 line_direction(const LineGeom& line) { return unit_or_zero(line.end - line.start); }

Vec2 line_closest_point(const LineGeom& line, Vec2 p) {
  Vec2 d = line.end - line.start;
  double dd = dot(d, d);
  if (dd <= kLengthTolSq) return line.start;
  double t = projection_ratio(p - line.start, d);
  // Clamping holds the foot on the segment, so points past an end get that end.
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return line.start + d * t;
}

double point_segment_distance(const LineGeom& line, Vec2 p) { return length(p - line_closest_point(line, p)); }

Vec2 mirror_point_about_line(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 u = unit_or_zero(b - a);
  if (u.x == 0.0 && u.y == 0.0) return p;
  Vec2 v = p - a;
  // Doubles the part of v along the line and subtracts v, which flips the part across it: (1, 2)
  // about the x axis gives (1, -2).
  return a + u * (2 * dot(v, u)) - v;
}

double vec3_length(const Vec3& v) { return std::hypot(std::hypot(v.x, v.y), v.z); }

Extents line_extents(const LineGeom& line) {
  // fmin/fmax pick the other end's value when one coordinate is NaN.
  Extents e;
  e.min = {std::fmin(line.start.x, line.end.x), std::fmin(line.start.y, line.end.y)};
  e.max = {std::fmax(line.start.x, line.end.x), std::fmax(line.start.y, line.end.y)};
  return e;
}

Extents extents_union(const Extents& a, const Extents& b) {
  if (b.is_empty()) return a;
  if (a.is_empty()) return b;
  Extents e;
  e.min = {std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)};
  e.max = {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)};
  return e;
}

double bbox_width(const Extents& box) { return box.is_empty() ? 0.0 : saturating_span(box.min.x, box.max.x); }
double bbox_height(const Extents& box) { return box.is_empty() ? 0.0 : saturating_span(box.min.y, box.max.y); }

bool extents_contains(const Extents& outer, const Extents& inner) {
  // An empty or NaN inner box is contained in nothing; shared edges count as inside.
  if (!(inner.min.x <= inner.max.x) || !(inner.min.y <= inner.max.y)) return false;
  auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
  return within(inner.min.x, outer.min.x, outer.max.x) && within(inner.max.x, outer.min.x, outer.max.x) &&
         within(inner.min.y, outer.min.y, outer.max.y) && within(inner.max.y, outer.min.y, outer.max.y);
}

// Turns the four corners about the origin and boxes them, so the result can grow: a unit square at
// 45° becomes √2 wide.
Extents rotated_extents(const Extents& box, double t) {
  if (t == 0.0 || !std::isfinite(t) || box.is_empty()) return box;
  const double c = std::cos(t), s = std::sin(t);
  Extents out;
  for (Vec2 p : {box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}})
    out.add({p.x * c - p.y * s, p.x * s + p.y * c});
  return out;
}

// The product applies q first, then p. The columns of q map as vectors, its translation as a
// point.
Affine2 affine2_compose(const Affine2& p, const Affine2& q) {
  Vec2 x = p.apply_vector({q.a, q.b});
  Vec2 y = p.apply_vector({q.c, q.d});
  Vec2 t = p.apply({q.e, q.f});
  return {x.x, x.y, y.x, y.y, t.x, t.y};
}

Affine2 rotation_about_point(Vec2 center, double angle) {
  double s = std::sin(angle), c = std::cos(angle);
  // The translation is chosen to keep center fixed.
  return {c, s, -s, c, center.x - c * center.x + s * center.y, center.y - s * center.x - c * center.y};
}

Affine2 mirror_transform(Vec2 a, Vec2 b) {
  Vec2 u = unit_or_zero(b - a);
  if (u.x == 0.0 && u.y == 0.0) return Affine2::identity();
  // C and S are the cosine and sine of twice the line's angle; the line y = x gives 0 and 1, which
  // swaps x and y.
  double C = u.x * u.x - u.y * u.y;
  double S = 2 * u.x * u.y;
  return {C, S, S, -C, a.x - C * a.x - S * a.y, a.y - S * a.x + C * a.y};
}

}  // namespace quodra::geom
