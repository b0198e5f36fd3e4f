// Small per-kind operations on entity geometry that grips, elevation edits, extents
// and polygon editors share: grip points, stored z values, four-corner bounds, a
// rough text width and the editing of point rings.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::doc {

/// The grip points (x, y) of the geometry in the kind's fixed order. A grip is addressed
/// by its index into this list, so the order is part of the interface.
std::vector<Vec2> entity_grip_points(const EntityKind& geometry);

/// The point a text or attribute is gripped at: its insertion point for left-baseline,
/// aligned and fitted texts, else its alignment point when it has one.
Vec2 text_grip_point(const Text& text);

/// The vertex index of each polyline piece that carries a midpoint grip, in order: the
/// pieces `geom::polyline_segments` keeps (it drops short straight ones).
std::vector<std::size_t> polyline_mid_segments(const LwPolyline& polyline);

/// Replaces every stored z value of the geometry by f(z), in the kind's fixed order.
/// A dimension loses its graphics block, as after a transform.
void map_entity_elevations(EntityKind& geometry, const std::function<double(double)>& f);
/// z + dz.
std::function<double(double)> shift_elevation(double dz);
/// base + (z − base)·factor.
std::function<double(double)> scale_elevation(double base, double factor);

/// The box of the corners whose x and y are both finite; empty when none is.
geom::Extents quad_bounds(Vec2 a, Vec2 b, Vec2 c, Vec2 d);
/// The four corners mapped by t, in the same order.
std::array<Vec2, 4> transform_box_corners(const std::array<Vec2, 4>& corners, const geom::Affine2& t);

/// Characters (not bytes) × height × 0.9: a width for texts measured without fonts.
double estimate_text_width(std::string_view text, double height);

/// The ring with its first point appended, or the list as it came when it has fewer
/// than two points or already ends with its first point (move it in to avoid a copy).
std::vector<Vec2> close_point_ring(std::vector<Vec2> points);
/// Moves corner `index` of the ring to (x, y), keeping a closing duplicate of the first
/// point in step. False, with nothing changed, for an index past the corners or a
/// coordinate that is not finite.
bool set_ring_point(std::vector<Vec2>& points, std::size_t index, double x, double y);

/// An entity of the geometry with the default common properties.
Entity new_entity_with_defaults(EntityKind geometry, Handle handle);

}  // namespace quodra::doc
