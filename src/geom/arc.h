// Circles and circular arcs: building them from the inputs commands have (bulges, three
// points, a centre), flattening, bounds, closest points, midpoints and tangents.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// Whether the angle lies in the arc's counter-clockwise sweep, ends included with a
/// 1e-12 slack; an arc whose sweep is at most 1e-14 is a full circle.
bool angle_in_sweep(double angle, const ArcGeom& arc);

/// The arc of a polyline piece from p1 to p2 with the given bulge, with `ccw` telling
/// the direction of travel; nothing for a straight bulge or a chord of 1e-9 or less.
std::optional<ArcSegment> arc_from_bulge(Vec2 p1, Vec2 p2, double bulge);

/// The circle with the two points as a diameter; equal points give radius 0.
CircleGeom circle_from_two_points(Vec2 a, Vec2 b);

/// The circle through three points; nothing when they are collinear, coincide or a
/// coordinate is not finite.
std::optional<CircleGeom> circle_from_three_points(Vec2 a, Vec2 b, Vec2 c);

/// The arc from p1 through p2 to p3, stored counter-clockwise whichever way they run.
std::optional<ArcGeom> arc_from_three_points(Vec2 p1, Vec2 p2, Vec2 p3);

/// The arc about `center` from the start point's angle to the end point's angle; the
/// radius is the start point's distance, the end point gives only a direction.
ArcGeom arc_from_center_points(Vec2 start, Vec2 center, Vec2 end);

/// Appends the arc's points, start to end counter-clockwise, with chords whose sagitta
/// is at most the tolerance (raised to radius × 1e-6); at most 4097 points.
void arc_points(const ArcGeom& arc, double tolerance, std::vector<Vec2>& out);

Extents arc_bounds(const ArcGeom& arc);

/// The nearest point of the arc; outside the sweep (or at the centre) the nearer end,
/// the start on a tie.
Vec2 arc_closest_point(const ArcGeom& arc, Vec2 p);

/// The nearest point of the circle; for the centre itself, the point at angle 0.
Vec2 circle_closest_point(const CircleGeom& circle, Vec2 p);

/// The point halfway along the sweep (opposite the start for a full circle).
Vec2 arc_midpoint(const ArcGeom& arc);

/// The two tangent points seen from p (at φ + α, then φ − α), or none when p lies on
/// or inside the circle.
std::vector<Vec2> circle_tangent_points(const CircleGeom& circle, Vec2 p);

/// Common tangents as (point on a, point on b): outer +, outer −, inner +, inner −,
/// each only when it exists and its two points are more than 1e-9 apart.
std::vector<std::pair<Vec2, Vec2>> circle_common_tangents(const CircleGeom& a, const CircleGeom& b);

}  // namespace quodra::geom
