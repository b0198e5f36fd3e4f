// Selection by a lasso drawn on the canvas: a freehand outline closed from its last
// point back to its first, selecting as a window or a crossing polygon by the way it
// was drawn.
#pragma once

#include <span>

#include "engine/pick/area_select.h"

namespace quodra::engine {

/// How the lasso was drawn, in the view's axes (turned by `view_rotation`): one dragged
/// to the left of its start at first is a crossing lasso, one dragged to the right a
/// window lasso. The first point more than a quarter of the lasso's width from the
/// start tells, so that a shaky start does not decide.
bool lasso_is_crossing(std::span<const geom::Vec2> points, double view_rotation);

/// The objects of the space the lasso selects: entirely inside it for a window lasso,
/// inside or crossing it for a crossing one. Empty for fewer than three points.
Selection select_by_lasso(const doc::Drawing& drawing, SpaceRef space, std::span<const geom::Vec2> points,
                          double view_rotation);

}  // namespace quodra::engine
