// The structured calls of the fixed arc and circle constructions and of the tangent
// arc continuation.
#pragma once

#include <optional>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// The nine `arc.` constructions: {start, center, end | angle | length} or
/// {start, end, angle | direction | radius} → {handle}.
HandlerResult arc_variant_api(Session& session, const Json& args);
/// `arc.continue`: {end}, tangent from the last line or arc, or {start, direction, end}.
HandlerResult arc_continue_api(Session& session, const Json& args);
/// `circle.cd`, `circle.2p`, `circle.3p`: {center, diameter} | {p1, p2} | {p1, p2, p3}.
HandlerResult circle_variant_api(Session& session, const Json& args);

/// `direction` in degrees, or as a vector [dx, dy] longer than 1e-12; radians.
std::optional<double> json_direction_arg(const Json& args);

}  // namespace quodra::engine
