// The two-point arc constructions that every arc-drawing road shares: from a start
// point and a centre, an end point, an included angle, a chord, a direction or a radius.
// Each yields nothing when the values define no arc; none allocates or fails loudly.
#pragma once

#include <optional>

#include "geom/types.h"

namespace quodra::geom {

/// The arc about C from S through the signed included angle A (positive turns
/// counter-clockwise); |A| ≥ 2π gives the full circle.
std::optional<ArcGeom> arc_start_center_angle(Vec2 s, Vec2 c, double a);
/// The arc about C from S with chord length L counter-clockwise: the minor arc for a
/// positive L, the major arc for a negative one.
std::optional<ArcGeom> arc_start_center_length(Vec2 s, Vec2 c, double l);
/// The arc from S to E sweeping the signed included angle A (negative: clockwise).
std::optional<ArcGeom> arc_start_end_angle(Vec2 s, Vec2 e, double a);
/// The arc from S to E leaving S along D.
std::optional<ArcGeom> arc_start_end_direction(Vec2 s, Vec2 e, Vec2 d);
/// The arc from S to E of radius |r|, counter-clockwise; minor for r > 0, major else.
std::optional<ArcGeom> arc_start_end_radius(Vec2 s, Vec2 e, double r);

/// The angle of p seen from c, in [0, 2π).
double angle_from(Vec2 c, Vec2 p);

}  // namespace quodra::geom
