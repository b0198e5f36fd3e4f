// Arc length of a spline between two parameters, and the parameter a signed distance
// along the curve, by an adaptive five-point Gauss–Legendre rule over quarters of its
// knot spans.
#pragma once

#include <utility>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// Length between the parameters a and b (either order, clamped to the domain); 0 for an
/// invalid record, a non-finite bound or a non-finite sum.
double spline_length(const Spline& s, double a, double b);

/// The parameter |d| along the curve from t0 (forwards for d > 0), found by 60 halvings
/// inside the piece that holds it; the domain end when the curve is shorter; the clamped
/// start for d = 0 or non-finite d.
double spline_parameter_at_distance(const Spline& s, double t0, double d);

/// Integration pieces over [t0, t1]: each stretch between the knots inside it, in quarters.
std::vector<std::pair<double, double>> spline_length_intervals(const std::vector<double>& knots, double t0, double t1);

/// One five-point Gauss–Legendre estimate of the length over [a, b].
double spline_gauss_length(double a, double b, const Spline& s);

/// Halves [a, b] until the halves agree with the whole to 1e-10 relative, at most depth times.
double spline_adaptive_length(double a, double b, double whole, const Spline& s, int depth);

}  // namespace quodra::geom
