// Selection by area: window and crossing rectangles (also in a rotated view), window
// and crossing polygons, and fences; results are handles in draw order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/spatial/spatial_cache.h"
#include "geom/types.h"

namespace quodra::engine {

/// The points of a selection gesture and its mode: 0 "window", 1 "crossing", 2 "fence",
/// 3 "wpolygon", 4 "cpolygon", 5 "box", 6 "group".
struct SelectionGesture {
  std::vector<geom::Vec2> points;
  std::uint32_t mode = 0;
};

using Selection = std::vector<doc::Handle>;

/// Whether a shown 2D solid or trace lies under the whole window (its box, and its four
/// corners, which a turned view may rotate), so that a crossing window drawn inside the
/// fill still selects it. The entity's extents are measured unless the caller knows them.
bool window_inside_filled_solid(const doc::Entity& entity, const geom::Extents& window,
                                const std::array<geom::Vec2, 4>& corners, const doc::Drawing& drawing,
                                const std::optional<geom::Extents>& known_extents = std::nullopt);

/// None for fewer than 2 points, a two-point polygon, and modes above 5.
std::optional<Selection> select_by_gesture(const SelectionGesture& gesture, const doc::Drawing& drawing, SpaceRef space,
                                           double view_rotation);
/// A window or crossing rectangle spanned by two screen corners in a view rotated by
/// `view_rotation`.
Selection select_by_window(const doc::Drawing& drawing, SpaceRef space, double x0, double y0, double x1, double y1,
                           bool crossing, double view_rotation);
/// The flattening tolerance of a window's outline tests: (width + height), at least
/// 1e-9, over 2000; infinite sides of a finite box count as the largest real.
double window_tolerance(const geom::Extents& box);

/// What a window or crossing box selects: the entities the box tests keep, less those a
/// user cannot pick (not shown, or a layout's sheet viewport).
Selection select_entities_in_box(const doc::Drawing& drawing, SpaceRef space, const geom::Extents& box, bool crossing);
/// The same box tests over every entity of the space, shown or not: for queries that
/// count what the drawing holds, so a window narrows them only by place.
Selection entities_in_box(const doc::Drawing& drawing, SpaceRef space, const geom::Extents& box, bool crossing);
Selection select_by_polygon(const doc::Drawing& drawing, SpaceRef space, const std::vector<geom::Vec2>& points,
                            bool crossing);
Selection select_entities_by_fence(const doc::Drawing& drawing, SpaceRef space, const std::vector<geom::Vec2>& points);

}  // namespace quodra::engine
