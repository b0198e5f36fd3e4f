// Building one spline from others: degree elevation, joining end to start, extension
// along an end tangent, and exact splines of straight pieces and elliptical arcs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// The same curve at degree q (p ≤ q < 26), clamped at both ends.
std::optional<Spline> spline_elevate_degree(const Spline& s, std::uint64_t q);

/// Every breakpoint m times, the first and the last m + 1 times.
std::vector<double> knots_from_breakpoints(const std::vector<double>& breakpoints, std::uint64_t m);

/// a followed by b; a's end and b's start both move to their midpoint. b's parameter
/// span is scaled to its control-polygon length at a's rate.
std::optional<Spline> spline_join(const Spline& a, const Spline& b);

/// The straight piece a–b at degree p, its parameter running over its length.
Spline spline_line(Vec2 a, Vec2 b, std::uint64_t degree);

/// The open curve lengthened by d > 0 at its end (or start) along the tangent there.
std::optional<Spline> spline_extend(const Spline& s, bool at_end, double d);

/// The exact rational quadratic of c + cos θ·A + sin θ·B, θ from start to start + sweep
/// (|sweep| ≤ 2π); a negative sweep runs the other way.
std::optional<Spline> spline_from_elliptical_arc(Vec2 c, Vec2 A, Vec2 B, double start, double sweep);

}  // namespace quodra::geom
