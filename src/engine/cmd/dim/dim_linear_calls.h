// The structured calls that make one linear, aligned or ordinate dimension, and the
// shared rules of the typed commands: which way a linear dimension runs when no
// rotation was chosen, the ends of a measured object, the points that define nothing.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// Horizontal (0) unless the location lies beside the measured points, level with
/// them: then vertical (π/2). A location on the x bounds, above or below counts as
/// horizontal.
double linear_rotation_from_location(geom::Vec2 p1, geom::Vec2 p2, geom::Vec2 at);

/// The extension-line origins of a measured object: a circle's horizontal diameter,
/// else the ends of its first line or arc piece; none for anything else or no drawing.
std::optional<std::pair<geom::Vec2, geom::Vec2>> measured_object_points(const Session& session, doc::Handle object);

/// X type when the leader runs more vertically than horizontally (a tie is Y type).
bool ordinate_x_type_from_leader(geom::Vec2 feature, geom::Vec2 leader);

/// {p1, p2, at, rotation? (degrees), text?} | {object: handle, at, …}; also `dim`.
HandlerResult dimlinear_api(Session& session, const Json& args);
/// {p1, p2, at, text?}.
HandlerResult dimaligned_api(Session& session, const Json& args);
/// {feature, leader, xtype?}.
HandlerResult dimordinate_api(Session& session, const Json& args);

}  // namespace quodra::engine
