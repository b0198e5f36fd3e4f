// Area and perimeter of a point polygon and of one drawing object, shared by the area,
// measuring and shape inquiries.
#pragma once

#include <expected>
#include <span>
#include <utility>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// (area, perimeter) of the closed polygon through the points; fewer than 3 points
/// enclose nothing, and the closing edge always counts.
std::pair<double, double> polygon_area_perimeter(std::span<const geom::Vec2> points);

/// (area, perimeter) of a circle, full ellipse, lightweight polyline, hatch or region
/// found in model space or a layout. Errors name `area` whatever the caller.
std::expected<std::pair<double, double>, CommandError> object_area_perimeter(const Session& session, doc::Handle handle);

}  // namespace quodra::engine
