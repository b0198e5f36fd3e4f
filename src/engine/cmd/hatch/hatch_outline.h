// Objects as the point chains a boundary search works on: curves flattened within a
// chord tolerance, annotation objects as boxes, block references by their parts.
#pragma once

#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// Points along an elliptical arc from its start to its end parameter (a full ellipse
/// ends on its first point), no chord farther than the tolerance from the curve.
std::vector<geom::Vec2> hatch_ellipse_points(const doc::Ellipse& e, double tolerance);

/// Points along a spline over its knot domain; an invalid record gives its control
/// points. At most 4000 points.
std::vector<geom::Vec2> hatch_spline_points(const geom::Spline& s, double tolerance);

/// The object's outline as drawn, as point chains (a closed outline repeats its first
/// point at the end). Texts, attribute definitions, images, tables and tolerances give
/// the rectangle of their extents; block references, dimensions and multileaders give
/// their parts, and with `with_boxes` the rectangle of their extents as well. Nested
/// block references are followed 8 levels deep.
std::vector<std::vector<geom::Vec2>> boundary_outline_chains(const doc::Drawing& drawing, const doc::Entity& entity,
                                                         double tolerance, bool with_boxes);

}  // namespace quodra::engine
