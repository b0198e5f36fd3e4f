// Objects under the cursor for the typed dimension commands: the object at a point, a
// circle or arc (inside block references too), and the piece of a line, arc or
// polyline nearest to a pick.
#pragma once

#include <optional>
#include <utility>

#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The object under the point in the current space within the pick aperture (the one
/// chosen from the selection-cycling list when that is handed over at this point); none
/// without a drawing or when nothing is there.
std::optional<doc::Handle> dimension_pick_at_point(const Session& session, geom::Vec2 point);

/// The centre and radius of a circle or arc of the current drawing (model space, then
/// the layouts); none for other objects, a missing one, or no drawing.
std::optional<geom::CircleGeom> circle_or_arc_by_handle(const Session& session, doc::Handle handle);

/// The circle or arc under the point, or the nearest one inside a block reference under
/// it (in drawing coordinates); only a finite centre with a finite positive radius.
std::optional<geom::CircleGeom> pick_circle_or_arc(const Session& session, geom::Vec2 point);

/// The first line or arc piece of an object: a line itself, an arc's piece, a
/// polyline's first segment; none for other objects.
std::optional<geom::Segment> first_segment_of(const Session& session, doc::Handle handle);


}  // namespace quodra::engine
