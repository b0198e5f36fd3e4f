// Elliptical arcs: flattening, bounds, closest points and parameters, arc length and
// the parameter at a length. The point at t is centre + cos t·major + sin t·minor with
// minor = ratio·(−major.y, major.x); parameters follow the arc sweep rules.
#pragma once

#include <optional>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// The point at parameter t.
Vec2 ellipse_point(const EllipseGeom& ellipse, double t);
/// The minor semi-axis vector.
Vec2 ellipse_minor_axis(const EllipseGeom& ellipse);
/// The derivative of the point with respect to t.
Vec2 ellipse_derivative(const EllipseGeom& ellipse, double t);

/// The ellipse's parameter sweep; a sweep at or below 1e-14 (or not finite) is a full turn.
double ellipse_sweep(const EllipseGeom& e);

/// Appends n + 1 points from start to end parameter, n from the chord rule on the
/// semi-major length, 8 to 4096 (8 for a degenerate or non-finite axis).
void ellipse_points(const EllipseGeom& e, double tolerance, std::vector<Vec2>& out);
/// The same points as a list, but none when the axes are degenerate or not finite.
std::vector<Vec2> ellipse_points(const EllipseGeom& e, double tolerance);

/// The box of the arc: its ends and the axis extremes that lie in its sweep.
Extents ellipse_bounds(const EllipseGeom& e);

/// The nearest point of the arc's flattening at a tolerance of 0.001 of the major axis.
Vec2 ellipse_closest_point(const EllipseGeom& e, Vec2 p);
/// The nearest point of the flattening at the tolerance, refined onto the curve itself.
Vec2 ellipse_closest_point(const EllipseGeom& e, Vec2 p, double tolerance);

/// The parameter whose direction from the centre matches p in the ellipse's own frame
/// (not a projection onto the curve); 0 for a degenerate major axis.
double ellipse_parameter_at(const EllipseGeom& ellipse, Vec2 p);

/// The parameter of the arc point nearest p (samples over the sweep, then a golden-section
/// search); none for non-finite input.
std::optional<double> ellipse_closest_param(const EllipseGeom& e, Vec2 p);

/// Golden-section refinement around the best of the sample parameters by distance to p.
std::optional<double> refine_closest_param(const EllipseGeom& e, const std::vector<double>& samples, Vec2 p);

/// Length of the curve from t0 over a positive parameter sweep; 0 otherwise.
double ellipse_arc_length(const EllipseGeom& e, double t0, double sweep);

/// The parameter a signed length L along the curve from t0 (not normalised); none when
/// |L| is at least the perimeter or the input is not finite.
std::optional<double> ellipse_parameter_at_length(const EllipseGeom& e, double t0, double L);

}  // namespace quodra::geom
