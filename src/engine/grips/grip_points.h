// The grips of an entity: its editable points in a fixed order per kind. A grip is
// addressed by its index into this list, so the order is part of the interface.
#pragma once

#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// The grip points (x, y) of the geometry, in the kind's fixed order; none for kinds
/// without editable points.
std::vector<geom::Vec2> entity_grip_points(const doc::EntityKind& geometry);

/// The point a text or attribute is gripped at: its insertion point for left-baseline,
/// aligned and fitted texts, else its alignment point when it has one.
geom::Vec2 text_grip_point(const doc::Text& text);

/// The segments of a polyline that carry a midpoint grip, in order: every piece except
/// the zero-length straight ones.
std::vector<std::size_t> polyline_mid_segments(const doc::LwPolyline& polyline);

}  // namespace quodra::engine
