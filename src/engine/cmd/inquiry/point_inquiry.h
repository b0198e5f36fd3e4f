// Point and distance inquiries: DIST and `dist` (two points, or the length of a path),
// ID and `id` (a point's coordinates), and `time` (how far the document was edited),
// with the report texts other inquiries share.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// x and y as any point argument; z from a third array element when it is a finite
/// number, else the height of the drawing under (x, y).
std::expected<geom::Vec3, CommandError> point3_arg(const Session& session, std::string_view command, const Json& args,
                                                   std::string_view key);

/// A length in the drawing's LUNITS and LUPREC (2 and 4 without a drawing).
std::string format_drawing_length(const Session& session, double length);

/// "Distance = …,  Angle in XY Plane = …,  Angle from XY Plane = …" and, on a second
/// line, the three deltas.
std::string distance_report(const Session& session, const geom::Vec3& p1, const geom::Vec3& p2);

/// "X = …     Y = …     Z = …" in the drawing's length units.
std::string point_report(const Session& session, const geom::Vec3& p);

/// The length of the open path; a bulge makes its segment an arc (missing bulges are 0).
double path_length(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges);

/// The point a typed length reaches along the path's end direction: none for any input
/// but a typed text, without points, or when it is not finite; "Requires a distance."
/// for a text that is not a length.
std::expected<std::optional<geom::Vec2>, CommandError> length_option_point(const std::vector<geom::Vec2>& points,
                                                                           const std::vector<double>& bulges,
                                                                           const CommandInput& input);

/// DIST in its starting state, as MEASUREGEOM's Distance option starts it.
CommandPtr make_dist_command();

HandlerResult dist_api(Session& session, const Json& args);
HandlerResult id_api(Session& session, const Json& args);
HandlerResult time_api(Session& session, const Json& args);

CommandSpec dist_entry();
CommandSpec id_entry();
CommandSpec time_entry();

}  // namespace quodra::engine
