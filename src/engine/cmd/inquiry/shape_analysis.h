// The `shapes` analysis: the closed shapes of the current space with their perimeter,
// area, winding, centroid, first self-crossing and near-duplicate vertices, the
// entities that are not closed shapes, and a self-check of the scan.
#pragma once

#include <optional>

#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The default closing tolerance: 1e-9 of the box diagonal, at least 1e-12 (1e-12 for
/// an empty box).
double default_shape_tolerance(const geom::Extents& box);

struct SelfCrossing {
  std::optional<geom::Vec2> point;
  bool skipped = false;  // too many sides to test
};
/// The first point where two non-adjacent sides of the closed polyline meet.
SelfCrossing first_self_crossing(const geom::BulgePolyline& closed);

HandlerResult shapes_api(Session& session, const Json& args);

CommandSpec shapes_entry();

}  // namespace quodra::engine
