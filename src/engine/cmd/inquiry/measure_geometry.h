// MEASUREGEOM and its structured calls: the radius of a circle, arc or polyline arc,
// the angle at a vertex or between two lines, and a volume from a base area and a
// height; the option menu also starts the distance and area inquiries.
#pragma once

#include <optional>
#include <utility>

#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

struct LineCorner {
  geom::Vec2 at, far1, far2;  // the crossing, and each line's end farther from it
};
/// None for parallel lines.
std::optional<LineCorner> line_pair_corner(std::pair<geom::Vec2, geom::Vec2> l1, std::pair<geom::Vec2, geom::Vec2> l2);

/// The angle at the vertex between the directions to the two points, 0 to 180 degrees.
double angle_at_vertex(geom::Vec2 vertex, geom::Vec2 p1, geom::Vec2 p2);

HandlerResult measuregeom_api(Session& session, const Json& args);
HandlerResult radius_measure_api(Session& session, const Json& args);
HandlerResult angle_measure_api(Session& session, const Json& args);
HandlerResult volume_measure_api(Session& session, const Json& args);

std::vector<CommandSpec> measure_command_specs();

}  // namespace quodra::engine
