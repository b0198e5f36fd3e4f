// The z the inquiry commands give a point picked or typed with x and y only: the
// height of the object under it where that object can tell one, else ELEVATION.
#pragma once

#include <optional>

#include "doc/entity/entity.h"

namespace quodra::engine {

struct Session;

/// The z of an entity at a plan point: a line or 3D polyline at its point nearest
/// (x, y), a 3D face on its plane there, points, circles, arcs, texts and block
/// references their own z, a polyline its elevation when that is not 0; none for
/// every other kind and for a z that is not finite.
std::optional<double> entity_z_at_point(const doc::EntityKind& kind, double x, double y);

/// The z of the object nearest (x, y) within the pick aperture of the current space,
/// when it has one, else the drawing's ELEVATION (0 when missing, not a number or not
/// finite); 0 without a drawing. Always finite.
double elevation_at_point(const Session& session, double x, double y);

}  // namespace quodra::engine
