// Elliptical arcs: parameters and points.
#include "geom/ellipse.h"

namespace quodra::geom {

double ellipse_parameter_at(const EllipseGeom& ellipse, Vec2 p) {
  double a = length(ellipse.major_axis);
  if (!(a >= kLengthTol)) return 0.0;
  Vec2 u = ellipse.major_axis / a;
  Vec2 d = p - ellipse.center;
  double b = std::fmax(ellipse.ratio * a, kLengthTol);
  double t = std::atan2(cross(u, d) / b, dot(u, d) / a);
  return normalize_angle(t);  // a non-finite atan2 becomes 0 here
}

Vec2 ellipse_point(const EllipseGeom& ellipse, double t) {
  Vec2 m = ellipse.major_axis;
  Vec2 minor{-m.y * ellipse.ratio, m.x * ellipse.ratio};
  return ellipse.center + m * std::cos(t) + minor * std::sin(t);
}

}  // namespace quodra::geom
