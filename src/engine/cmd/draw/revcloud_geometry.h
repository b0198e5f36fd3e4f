// Revision clouds: a boundary ring (rectangle, polygon, freehand path or an object's
// outline) turned into the vertices of a closed polyline of arcs, the default arc
// length of a drawing, the calligraphy widths, and the outline of an object to cloud.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "doc/entity/curve_kinds.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The most arcs on one edge (per edge) or on the whole ring, and the most boundary
/// or outline points a cloud is made from.
inline constexpr std::size_t kMaxCloudArcs = 20000;

/// The arc end points of a cloud along the closed ring, each with bulge +0.5 (-0.5
/// when reversed; the ring is made counter-clockwise first, so +0.5 bulges outward).
/// per_edge gives every edge a whole number of arcs, so corners stay arc ends; else
/// equal arcs run along the whole ring from its first point. None when the ring
/// encloses no area or the arc length is not a finite positive number. The arc length
/// is raised to perimeter / 20000 so that the vertex count stays bounded.
std::optional<std::vector<geom::PolyVertex>> revision_cloud_vertices(std::span<const geom::Vec2> boundary,
                                                                     double arc_length, bool per_edge, bool reverse);

/// REVCLOUDARCLEN when it reads as a finite number, else 15 for a metric drawing and
/// 0.5 otherwise (also without a drawing); never below 1e-6.
double revcloud_default_arc_length(const Session& session);

/// The calligraphy style: every arc widens from 0 to 0.15 × the requested arc length.
void calligraphy_widths(std::vector<geom::PolyVertex>& vertices, double arc_length);

/// The flattened outline of a circle, an ellipse or elliptical arc, a closed polyline
/// or a closed spline of the current drawing; a message for any other object or an
/// outline of more than 20000 points.
std::expected<std::vector<geom::Vec2>, CommandError> revcloud_object_outline(const Session& session,
                                                                             doc::Handle handle);

/// The closed cloud polyline of the vertices (no widths of its own, elevation 0).
doc::LwPolyline cloud_polyline(std::vector<geom::PolyVertex> vertices);

}  // namespace quodra::engine
