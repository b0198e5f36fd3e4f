// The height an object has at a plan point: where a point picked, snapped or typed with
// x and y only lies on the object under it, for the kinds that can tell one.
#pragma once

#include <optional>
#include <span>

#include "doc/entity/entity.h"

namespace quodra::engine {

/// The z of an entity at a plan point: a line at its point nearest (x, y), a 3D
/// polyline at its nearest segment, a 3D face on the triangle over the point (else its
/// nearest edge), points, circles, arcs, texts, attribute definitions, multiline texts
/// and block references their own z, a lightweight polyline its elevation along a z-axis
/// extrusion (negated when the extrusion points down); none for every other kind, for a
/// tilted polyline and for a z that is not finite.
std::optional<double> entity_z_at(const doc::Entity& entity, double x, double y);

/// The z at (x, y) of the plane through a, b and c when the point lies inside the
/// triangle in plan; none outside it or when the triangle is edge-on in plan.
std::optional<double> triangle_z_at(double x, double y, const geom::Vec3& a, const geom::Vec3& b, const geom::Vec3& c);

/// The z of the segment of the vertex chain nearest (x, y) in plan (the earlier one on a
/// tie); the one vertex's z without segments; none without vertices.
std::optional<double> polyline3d_z_at(double x, double y, std::span<const geom::Vec3> vertices, bool closed);

}  // namespace quodra::engine
