// Curve transforms, the extrusion frame and repeated-box bounds.
#include "geom/curve.h"

#include <cmath>

#include "base/overloads.h"

namespace quodra::geom {

namespace {

// Tells whether a transform keeps circles circular, and if so with which scale and whether it
// flips orientation.
struct Similarity {
  bool similar = false;
  bool mirrored = false;
  double scale = 0.0;
};

Similarity similarity_of(const Affine2& t) {
  const Vec2 x{t.a, t.b}, y{t.c, t.d};
  const double v = length(x), u = length(y);
  const double m = std::isnan(u) ? v : std::fmax(v, u);
  const double tol = 1e-9 * m;
  // The images of the two axes must be equally long and perpendicular, within a tolerance relative
  // to their length, and not zero. A negative determinant, a * d < b * c, means a reflection.
  return {std::fabs(v - u) <= tol && v > 0 && std::fabs(dot(x, y)) <= m * tol, t.a * t.d < t.b * t.c, v};
}

// Finds the new angles by transforming the end points and measuring them from the new centre, so
// rotation and reflection need no separate cases. It is valid only for a similarity, where one
// scale fits the whole radius.
Segment transform_arc(const ArcSegment& s, const Affine2& t, const Similarity& sim) {
  const ArcGeom& a = s.arc;
  const Vec2 c = t.apply(a.center);
  const auto angle_of = [&](double ang) {
    const Vec2 p = t.apply(a.center + Vec2{std::cos(ang), std::sin(ang)} * a.radius);
    return normalize_angle(std::atan2(p.y - c.y, p.x - c.x));
  };
  double start = angle_of(a.start_angle), end = angle_of(a.end_angle);
  bool ccw = s.ccw;
  // A reflection turns anticlockwise into clockwise. Swapping the ends keeps the stored angles
  // anticlockwise, and flipping ccw keeps the travel from the same first point.
  if (sim.mirrored) std::swap(start, end), ccw = !ccw;
  return ArcSegment{{c, std::fabs(sim.scale * a.radius), start, end}, ccw};
}

Vec3 cross3(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 unit3(const Vec3& v) {
  const double len = vec3_length(v);
  // A zero, tiny or NaN length returns the zero vector, which ocs_matrix tests for.
  if (!(len > kLengthTol)) return {};
  return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

EllipseGeom ellipse_transform_affine(const EllipseGeom& e, const Affine2& t) {
  const Vec2 minor{-e.major_axis.y * e.ratio, e.major_axis.x * e.ratio};
  const Vec2 U = t.apply_vector(e.major_axis), V = t.apply_vector(minor);
  // U and V, the images of the axes, are generally not perpendicular. Shifting the parameter by
  // theta gives a perpendicular pair with the longer one as major. For a unit circle stretched by
  // 2 in y, U = (1, 0) and V = (0, 2) give theta = pi / 2, major (0, 2) and ratio 0.5.
  const double theta = 0.5 * std::atan2(2 * dot(U, V), dot(U, U) - dot(V, V));
  const Vec2 major = U * std::cos(theta) + V * std::sin(theta);
  const Vec2 W = V * std::cos(theta) - U * std::sin(theta);
  const double ml = length(major);
  EllipseGeom r;
  r.center = t.apply(e.center);
  r.major_axis = major;
  // A collapsed ellipse would divide by zero, and rounding could push the ratio of a circle just
  // above 1.
  r.ratio = ml == 0 ? 1.0 : std::fmin(length(W) / ml, 1.0);
  const double sweep = normalize_angle(e.end_param - e.start_param);
  // Equal parameters, a sweep within rounding of a whole turn and a non-finite one all become the
  // plain range 0 to a full turn.
  if (!std::isfinite(sweep) || sweep >= kTau || sweep <= kSweepTol || std::fabs(sweep - kTau) < 1e-9) {
    r.start_param = 0, r.end_param = kTau;
  } else if (cross(major, W) >= 0) {
    r.start_param = normalize_angle(e.start_param - theta), r.end_param = normalize_angle(e.end_param - theta);
  } else {
    // Here W points clockwise from the major axis, as after a reflection, so parameters run the
    // other way: they are negated and the ends trade places to keep the range increasing.
    r.start_param = normalize_angle(theta - e.end_param), r.end_param = normalize_angle(theta - e.start_param);
  }
  return r;
}

Curve transform_curve_affine(const Curve& c, const Affine2& t) {
  return std::visit(
      base::Overloads{
          [&](const Segment& s) -> Curve {
            if (const auto* l = std::get_if<LineGeom>(&s)) return Segment{LineGeom{t.apply(l->start), t.apply(l->end)}};
            const ArcSegment& a = std::get<ArcSegment>(s);
            const Similarity sim = similarity_of(t);
            if (sim.similar) return transform_arc(a, t, sim);
            // Unequal scaling or shear turns a circular arc into an elliptical one, so the arc is
            // passed on as an ellipse of ratio 1.
            return ellipse_transform_affine({a.arc.center, {a.arc.radius, 0}, 1, a.arc.start_angle, a.arc.end_angle}, t);
          },
          [&](const CircleGeom& k) -> Curve {
            const Similarity sim = similarity_of(t);
            if (sim.similar) return CircleGeom{t.apply(k.center), std::fabs(sim.scale * k.radius)};
            return ellipse_transform_affine({k.center, {k.radius, 0}, 1, 0, kTau}, t);
          },
          [&](const EllipseGeom& e) -> Curve { return ellipse_transform_affine(e, t); },
          [&](const Spline& s) -> Curve {
            Spline r = s;
            transform_spline(r, t);
            return r;
          },
          [&](const CurvePoint& p) -> Curve { return CurvePoint{t.apply(p.p)}; },
          [&](const InfiniteLine& l) -> Curve {
            return InfiniteLine{t.apply(l.base), unit_or_zero(t.apply_vector(l.direction)), l.one_sided};
          },
          [&](const CurvePolyline& p) -> Curve {
            CurvePolyline r{p.points};
            for (Vec2& q : r.points) q = t.apply(q);
            return r;
          },
      },
      c);
}

Mat4 ocs_matrix(const Vec3& extrusion) {
  const Mat4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const Vec3 n = unit3(extrusion);
  // A missing direction, or one along positive z, needs no change of frame.
  if (n == Vec3{} || (std::fabs(n.x) <= 1e-12 && std::fabs(n.y) <= 1e-12 && n.z > 0)) return identity;
  // The helper axis is world y when n is close to the z axis and world z otherwise, since a cross
  // product of nearly parallel vectors is unreliable. For n = (0, 0, -1) this gives ax = (-1, 0,
  // 0) and ay = (0, 1, 0), a frame with x reversed.
  const Vec3 ax = unit3(std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? cross3({0, 1, 0}, n) : cross3({0, 0, 1}, n));
  const Vec3 ay = unit3(cross3(n, ax));
  return {ax.x, ay.x, n.x, 0, ax.y, ay.y, n.y, 0, ax.z, ay.z, n.z, 0, 0, 0, 0, 1};
}

Extents array_corner_extents(const std::array<Vec2, 4>& corners, const std::vector<Vec2>& offsets) {
  // Without offsets nothing is added and the box stays empty.
  Extents box;
  for (Vec2 o : offsets)
    for (Vec2 c : corners) box.add(c + o);
  return box;
}

}  // namespace quodra::geom
