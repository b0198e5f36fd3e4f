// Curve evaluators of the snap searches.
#include "engine/snap/curve_eval.h"

#include <cmath>

namespace quodra::engine {

// At an end of the range the quotient turns one-sided and is divided by the width left: t = 0, h =
// 0.01, lo = 0 gives a = 0, b = 0.01.
geom::Vec2 spline_derivative_eval(const geom::Spline& s, double h, double lo, double hi, double t) {
  double a = t - h, b = t + h;
  if (!std::isnan(lo) && lo > a) a = lo;
  if (!std::isnan(hi) && hi < b) b = hi;
  // Negated so that a NaN bound also ends here.
  if (!(b > a)) return {0, 0};
  return (spline_point_eval(s, b) - spline_point_eval(s, a)) / (b - a);
}

std::vector<std::optional<geom::Vec2>> ellipse_arc_points_at(std::span<const geom::Vec2> directions,
                                                             const geom::EllipseGeom& e) {
  const geom::Vec2 c = e.center, m = e.major_axis;
  const double sweep = geom::normalize_angle(e.end_param - e.start_param);
  // 2π + 1e-12: an arc of no sweep is the whole ellipse.
  const double limit = sweep > 1e-14 ? sweep + 1e-12 : 6.283185307180586;
  std::vector<std::optional<geom::Vec2>> out;
  out.reserve(directions.size());
  for (geom::Vec2 d : directions) {
    const double a = geom::normalize_angle(std::atan2(d.y, d.x));
    // The angle of the direction serves directly as the ellipse parameter; a start that is not
    // finite counts as offset 0, inside the arc.
    const double offset = std::isfinite(a - e.start_param) ? geom::normalize_angle(a - e.start_param) : 0.0;
    // The second test admits a parameter a hair before the start, whose offset wraps to almost 2π.
    if (offset <= limit || geom::kTau - offset < 1e-12)
      out.push_back(c + m * std::cos(a) + geom::Vec2{-m.y, m.x} * (std::sin(a) * e.ratio));
    else
      out.push_back(std::nullopt);
  }
  return out;
}

}  // namespace quodra::engine
