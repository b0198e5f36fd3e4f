// The `rectang` structured call: a closed polyline rectangle by corners, dimensions
// or area, rotated, with fillets or chamfers, a width, an elevation and a thickness.
#pragma once

#include "doc/entity/curve_kinds.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The closed rectangle polyline from `corner` with its sides along the rotated axes,
/// filleted or chamfered at its corners; a line width of 0 or less draws no width.
doc::LwPolyline rectangle_polyline(geom::Vec2 corner, double length, double width, double rotation, double fillet,
                                   double chamfer1, double chamfer2, double line_width, double elevation);

HandlerResult rectang_api(Session& session, const Json& args);

}  // namespace quodra::engine
