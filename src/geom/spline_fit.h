// Splines fitted through points: open and closed curves, interpolating or within a
// tolerance, with end tangents, and sharp joints where a point is given twice.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// The one entry of fitting: an open or closed curve through (or, with a positive
/// tolerance, near) the points, a point given twice in a row making a sharp joint. The
/// result keeps the points as fit data and the normalized options (closed: no tangents).
/// Never fails; callers pass at least two distinct points (three for a closed curve).
Spline spline_through_points(std::span<const Vec2> points, bool closed, const FitOptions& opts);

/// An open cubic (lower degree for 2 or 3 points) through the points under normalized
/// options; beyond 4096 points, or when the system is singular, the fit-polygon curve.
Spline fit_open_spline(std::span<const Vec2> points, const FitOptions& opts);
/// The clamped uniform curve of degree min(n − 1, 3) with the points as control polygon.
Spline spline_from_fit_polygon(std::span<const Vec2> points);
/// A closed periodic cubic through (or within the tolerance of) the points.
Spline fit_closed_spline(std::span<const Vec2> points, KnotSpacing spacing, double tolerance);
/// The open fit through the points and back to the first, marked closed.
Spline close_by_open_fit(std::span<const Vec2> points, KnotSpacing spacing);

/// The points without repeats (within 1e-12) and, per kept point, whether a copy of it
/// followed; a closed list also loses a last point that repeats the first.
std::pair<std::vector<Vec2>, std::vector<bool>> dedupe_fit_points(std::span<const Vec2> points, bool closed);
/// Pieces fitted between the sharp joints and joined into one cubic; none without a
/// joint or when the pieces cannot be joined.
std::optional<Spline> fit_at_kinks(std::span<const Vec2> points, bool closed, const FitOptions& opts);

}  // namespace quodra::geom
