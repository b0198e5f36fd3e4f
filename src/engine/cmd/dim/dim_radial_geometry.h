// Angles and directions of the radial dimensions, and the radius and diameter
// dimension values built from a circle and a picked location.
#pragma once

#include <optional>

#include "doc/entity/annotation_kinds.h"
#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The angle in [0, 2π); a non-finite angle counts as 0.
double dim_normalized_angle(double angle);

/// The unit vector of v, or the zero vector when v is at most 1e-9 long or not finite.
geom::Vec2 dim_unit_or_zero(geom::Vec2 v);

/// A radius (centre defpt) or diameter (far end defpt) dimension whose circle point
/// p15 lies toward `at`, with its text placed at `at`. With `at` on the centre the
/// direction is zero and p15 is the centre.
doc::Dimension new_radial_dimension(const Session& session, bool diameter, geom::CircleGeom circle, geom::Vec2 at);

}  // namespace quodra::engine
