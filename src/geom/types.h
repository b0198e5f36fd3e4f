// Plane geometry values of the kernel: points and vectors, polyline vertices, line and
// arc pieces, circles, elliptical arcs, boxes and affine transforms. All are small
// copyable records of IEEE doubles; angles are radians, counter-clockwise from +x.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

namespace quodra::geom {

inline constexpr double kTau = 6.283185307179586476925286766559;
inline constexpr double kPi = 3.141592653589793238462643383279;

// Tolerances shared by the whole kernel.
inline constexpr double kLengthTol = 1e-9;     // a piece, radius or axis this short is degenerate
inline constexpr double kLengthTolSq = 1e-18;  // the same, squared
inline constexpr double kBulgeTol = 1e-12;     // a bulge below this in magnitude is straight
inline constexpr double kSweepTol = 1e-14;     // a sweep at or below this is a full turn
inline constexpr double kFlattenTol = 1e-6;    // relative chord tolerance floor for flattening

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(double s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend Vec2 operator/(Vec2 a, double s) { return {a.x / s, a.y / s}; }
  Vec2 operator-() const { return {-x, -y}; }
};

/// A 3D point or vector; entity geometry keeps z as an elevation.
struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec2 xy() const { return {x, y}; }
};

inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec2 v) { return std::hypot(v.x, v.y); }
/// dot(v, d) / dot(d, d), the parameter of v's projection on d, worked out on both
/// scaled by a power of two that brings d's largest coordinate near 1: the same value as
/// the plain quotient wherever its squares neither overflow nor underflow, and the right
/// one where they overflow (lengths from about 1e154), where the plain quotient gives 0
/// or NaN. NaN or infinite for a zero or non-finite d, as the plain quotient.
inline double projection_ratio(Vec2 v, Vec2 d) {
  const double m = std::fmax(std::fabs(d.x), std::fabs(d.y));
  const double k = m > 0 && std::isfinite(m) ? std::ldexp(1.0, -std::ilogb(m)) : 0.0;
  if (!(k > 0) || !std::isfinite(k)) return dot(v, d) / dot(d, d);
  const Vec2 e{d.x * k, d.y * k};
  return dot(Vec2{v.x * k, v.y * k}, e) / dot(e, e);
}
/// v divided by its length, or (0, 0) when that length is 1e-9 or less (or NaN).
inline Vec2 unit_or_zero(Vec2 v) {
  double len = length(v);
  if (!(len > 1e-9)) return {0.0, 0.0};
  return v / len;
}
/// Both coordinates finite.
inline bool is_finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
/// IEEE total order of reals (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN), the
/// order used wherever the kernel must rank values that may be NaN. Inline: sorts and
/// median splits compare millions of values.
inline bool total_less(double a, double b) {
  auto key = [](double v) {
    auto bits = std::bit_cast<std::int64_t>(v);
    // Negative reals order backwards as raw bits; flipping the magnitude bits fixes it.
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  return key(a) < key(b);
}

/// One vertex of a bulge polyline; `bulge` shapes the piece to the next vertex:
/// tan(included angle / 4), 0 straight, positive counter-clockwise, 1 a half circle.
struct PolyVertex {
  Vec2 p;
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

/// Piece i runs from vertex i to i + 1 with vertex i's bulge; when closed, one more
/// piece runs from the last vertex back to the first.
struct BulgePolyline {
  std::vector<PolyVertex> vertices;
  bool closed = false;
  friend bool operator==(const BulgePolyline&, const BulgePolyline&) = default;
};

struct LineGeom {
  Vec2 start;
  Vec2 end;
  friend bool operator==(const LineGeom&, const LineGeom&) = default;
};

/// Always counter-clockwise from start_angle to end_angle, both in [0, 2π); radius > 0.
struct ArcGeom {
  Vec2 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  friend bool operator==(const ArcGeom&, const ArcGeom&) = default;
};

/// An arc piece of a path: the stored arc is counter-clockwise; `ccw` false means the
/// piece is travelled from end_angle clockwise back to start_angle.
struct ArcSegment {
  ArcGeom arc;
  bool ccw = true;
  friend bool operator==(const ArcSegment&, const ArcSegment&) = default;
};

using Segment = std::variant<LineGeom, ArcSegment>;

struct CircleGeom {
  Vec2 center;
  double radius = 0.0;
  friend bool operator==(const CircleGeom&, const CircleGeom&) = default;
};

/// Point at parameter t: center + cos t · major_axis + sin t · ratio · perp(major_axis).
struct EllipseGeom {
  Vec2 center;
  Vec2 major_axis;
  double ratio = 1.0;
  double start_param = 0.0;
  double end_param = kTau;
  friend bool operator==(const EllipseGeom&, const EllipseGeom&) = default;
};

/// An axis-aligned box. Emptiness is a state: min (+∞, +∞), max (−∞, −∞).
struct Extents {
  Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

  static Extents empty_box() { return {}; }
  /// True when either axis is inverted or undecided (NaN).
  bool is_empty() const { return !(max.x >= min.x) || !(max.y >= min.y); }
  /// Grows by a point; a point with a non-finite coordinate is ignored.
  void add(Vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // fmin and fmax for a finite point (the old bound kept on a tie, a NaN bound
    // replaced), without their library calls: this runs for every point of every
    // drawing's extents.
    min = {min.x <= p.x ? min.x : p.x, min.y <= p.y ? min.y : p.y};
    max = {max.x >= p.x ? max.x : p.x, max.y >= p.y ? max.y : p.y};
  }
  friend bool operator==(const Extents&, const Extents&) = default;
};

/// (x, y) maps to (a·x + c·y + e, b·x + d·y + f): (a, b) and (c, d) are the images of
/// the x and y axes, (e, f) the translation.
struct Affine2 {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static Affine2 identity() { return {}; }
  static Affine2 translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine2 scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  double det() const { return a * d - b * c; }
  friend bool operator==(const Affine2&, const Affine2&) = default;
};

/// The box grown by a point (a point with a non-finite coordinate is ignored).
inline Extents extents_add(Extents box, Vec2 p) {
  box.add(p);
  return box;
}

/// Into [0, 2π); a non-finite angle gives 0.
double normalize_angle(double angle);
/// normalize_angle(end − start), with a sweep at or below 1e-14 taken as a full turn.
double arc_sweep(double start, double end);
/// Midpoint that cannot overflow for large finite coordinates.
Vec2 point_midpoint(Vec2 a, Vec2 b);
/// Unit direction of the line, or (0, 0) when it is no longer than 1e-9.
Vec2 line_direction(const LineGeom& line);
Vec2 line_closest_point(const LineGeom& line, Vec2 p);
double point_segment_distance(const LineGeom& line, Vec2 p);
Vec2 mirror_point_about_line(Vec2 p, Vec2 a, Vec2 b);
double vec3_length(const Vec3& v);
Extents line_extents(const LineGeom& line);
Extents extents_union(const Extents& a, const Extents& b);
/// Width of the box: 0 when empty, saturating at the largest finite real.
double bbox_width(const Extents& box);
double bbox_height(const Extents& box);
/// Whether the inner box is proper and lies within the outer one, edges included; false
/// for any comparison with a value that is not a number.
bool extents_contains(const Extents& outer, const Extents& inner);
/// The box of the four corners turned by the angle about the origin.
Extents rotated_extents(const Extents& box, double angle);
/// Applies q first, then p.
Affine2 affine2_compose(const Affine2& p, const Affine2& q);
Affine2 rotation_about_point(Vec2 center, double angle);
/// Reflection in the line through a and b; the identity when a and b coincide.
Affine2 mirror_transform(Vec2 a, Vec2 b);

}  // namespace quodra::geom
