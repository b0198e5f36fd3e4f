// Flattening, closest points and intersections of the kernel's curves that picking,
// selection and object snap share: ellipses, B-splines and line/arc pieces.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geom/hatch/face_tracing.h"  // point_in_polygon, the kernel's even-odd test
#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::geom {

/// The ellipse's parameter sweep; a sweep at or below 1e-14 (or not finite) is a full turn.
double ellipse_sweep(const EllipseGeom& e);
/// Points of the elliptical arc from its start to its end parameter with chords whose
/// sagitta stays near the tolerance (at least 8, at most 4097 points); none when the
/// axes are degenerate or not finite.
std::vector<Vec2> ellipse_points(const EllipseGeom& e, double tolerance);
/// The nearest point on the elliptical arc, refined from its flattening.
Vec2 ellipse_closest_point(const EllipseGeom& e, Vec2 p, double tolerance);
/// Box of the whole ellipse that holds the arc (exact for a full ellipse).
Extents ellipse_bounds(const EllipseGeom& e);

/// 1 ≤ degree ≤ 64, degree < control points, knots = control + degree + 1 and never
/// decreasing, weights empty or one per control point.
bool spline_is_valid(const Spline& s);
/// (knot[degree], knot[control count]) of a valid spline.
std::pair<double, double> spline_domain(const Spline& s);
/// The point at parameter t (clamped to the domain) by de Boor's algorithm; rational
/// when weights are present. An invalid spline gives its first control point.
Vec2 spline_point_at(const Spline& s, double t);
/// Points along a valid spline with roughly the tolerance (at most 4097 points); an
/// invalid one gives its control polygon.
std::vector<Vec2> spline_to_points(const Spline& s, double tolerance);

/// The crossings of two line or arc pieces. With `extend_lines` line pieces are taken
/// as infinite lines. Arcs with a sweep below 1e-15 count as full circles.
std::vector<Vec2> segment_intersections(const Segment& a, const Segment& b, bool extend_lines);

/// Distance from p to the piece a-b; a piece of squared length ≤ 1e-18 measures to a.
double segment_distance(Vec2 a, Vec2 b, Vec2 p);
/// The segment crossing rule of selection: not parallel within a relative 1e-14 and
/// both parameters within [-1e-9, 1 + 1e-9].
bool segments_cross(Vec2 p, Vec2 p2, Vec2 q, Vec2 q2);

}  // namespace quodra::geom
