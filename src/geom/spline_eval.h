// Evaluation of spline records: validity, domain, points, derivatives and unit
// tangents, and the two ways of building a record from plain or homogeneous data.
// Evaluation never fails: an invalid record is read as far as its lists allow.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// 1 ≤ degree ≤ 64, degree < control points, knots = control + degree + 1 and never
/// decreasing (a NaN knot fails), weights empty or one per control point.
bool spline_is_valid(const Spline& s);

/// (knots[degree], knots[control count]); a missing bound reads as 0 (lo) or 1 (hi).
std::pair<double, double> spline_domain(const Spline& s);

/// The point at t clamped to [lo, hi] (lo ≤ hi, neither NaN); rational when weighted.
Vec2 spline_point_at(const Spline& s, double t, double lo, double hi);
/// A valid record: the point at t clamped to its domain. An invalid one: its first
/// control point, or (0, 0) without any.
Vec2 spline_eval(const Spline& s, double t);
/// The same as spline_eval.
Vec2 spline_point_at(const Spline& s, double t);

/// First derivative of the (rational) curve; a non-finite t reads as lo, and a result
/// that is not finite, or a zero weight sum, gives (0, 0).
Vec2 spline_derivative_at(const Spline& s, double t);

/// Unit tangent towards increasing parameter; where the derivative vanishes, the
/// direction of a chord 1e-6 of the domain either side; (0, 0) for an invalid record.
Vec2 spline_tangent_at(const Spline& s, double t);

/// One homogeneous control point: (x·w, y·w, w).
struct Homogeneous {
  double x = 0.0;
  double y = 0.0;
  double w = 1.0;
  friend bool operator==(const Homogeneous&, const Homogeneous&) = default;
};

/// The homogeneous control points (weight 1 where the record has none).
std::vector<Homogeneous> spline_homogeneous(const Spline& s);
/// (X/W, Y/W) when |W| > 1e-300, else (X, Y).
Vec2 homogeneous_point(const Homogeneous& h);

/// A record from homogeneous data; the weights are kept only when `rational` is set.
/// No fit data, not closed, default fit options.
Spline spline_from_homogeneous(std::vector<double> knots, std::uint64_t degree, const std::vector<Homogeneous>& control,
                               bool rational);

/// How many knots lie within 1e-12 of t.
std::size_t knot_multiplicity(const std::vector<double>& knots, double t);

/// Sum of the distances between consecutive control points.
double control_polygon_length(const Spline& s);

}  // namespace quodra::geom
