// The evaluators the snap searches hand to their numeric root finding: points and
// derivatives of ellipses and splines at one parameter.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "geom/spline_eval.h"
#include "geom/types.h"

namespace quodra::engine {

/// C + cos t·M + sin t·N, with the minor axis N = k·(−M.y, M.x).
inline geom::Vec2 ellipse_point_eval(geom::Vec2 c, geom::Vec2 m, double k, double t) {
  return {c.x + m.x * std::cos(t) - k * m.y * std::sin(t), c.y + m.y * std::cos(t) + k * m.x * std::sin(t)};
}
/// cos t·U − sin t·V; with U = N and V = M the ellipse's derivative −sin t·M + cos t·N.
inline geom::Vec2 ellipse_derivative_eval(geom::Vec2 u, geom::Vec2 v, double t) {
  return u * std::cos(t) - v * std::sin(t);
}
/// The point at t of a valid spline; an invalid one reads as its first control point.
inline geom::Vec2 spline_point_eval(const geom::Spline& s, double t) { return geom::spline_eval(s, t); }
/// The difference quotient over [t − h, t + h] cut to [lo, hi] (a bound that is not a
/// number is ignored); (0, 0) when that interval is empty.
geom::Vec2 spline_derivative_eval(const geom::Spline& s, double h, double lo, double hi, double t);

/// Per direction, the point of the elliptical arc at the parameter of that direction;
/// none where the parameter lies outside the arc (an arc of no sweep is the whole
/// ellipse).
std::vector<std::optional<geom::Vec2>> ellipse_arc_points_at(std::span<const geom::Vec2> directions,
                                                             const geom::EllipseGeom& ellipse);

}  // namespace quodra::engine
