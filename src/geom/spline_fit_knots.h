// The pieces every spline fit shares: usable fit options, knot spacing words, fit
// parameters, the three knot vectors of fitting, and B-spline basis evaluation.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// Tangents kept only when finite and longer than 1e-12, then made unit (or (0, 0) when
/// not longer than 1e-9); the tolerance made finite and at least 0.
FitOptions normalize_fit_options(FitOptions opts);

/// The spacing a word names ("c", "0", "chord"; "s", "1", "sqrt", "squareroot",
/// "square root", "centripetal"; "u", "2", "uniform"), trimmed, ASCII case ignored.
std::optional<KnotSpacing> parse_knot_spacing(std::string_view text);

/// One parameter per point (one more for a closed curve, the closing chord last),
/// rising from 0 to 1. Coincident points still step by 1e-12.
std::vector<double> fit_parameters(std::span<const Vec2> points, KnotSpacing spacing, bool closed);

/// Degree (1 to 3 by the control count) and clamped averaged knots of an interpolating
/// curve with one control point per parameter and one more per end tangent.
std::pair<std::uint64_t, std::vector<double>> interpolation_knots(std::span<const double> u, bool start_tangent,
                                                                  bool end_tangent);

/// h + p + 1 clamped knots of a least-squares fit with h control points of degree p.
std::vector<double> approximation_knots(std::span<const double> u, std::size_t h, std::uint64_t p);

/// n + 2p + 1 knots of a periodic curve with n distinct control points; the knots p to
/// n + p run from u0 to u0 + 1.
std::vector<double> periodic_knots(std::span<const double> u, std::size_t n, std::uint64_t p);

/// The spacing under which the record's fit points give its knot vector (Chord,
/// SqrtChord, Uniform tried in that order; Chord when none does); fewer than three fit
/// points keep the record's current spacing.
KnotSpacing infer_knot_spacing(const Spline& s);

/// The knot span of u on a curve with n control points of degree p (n − 1 from the
/// last knot on), by bisection bounded to 200 steps.
std::size_t spline_knot_span(std::span<const double> knots, std::size_t n, std::uint64_t p, double u);

/// The p + 1 non-zero basis functions of degree p at u in that span.
std::vector<double> spline_basis(std::size_t span, double u, std::uint64_t p, std::span<const double> knots);

}  // namespace quodra::geom
