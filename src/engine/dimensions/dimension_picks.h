// What the dimension commands read from picked objects: the circle or arc of a block
// reference under a pick, the end of a line that defines an angle's ray, the first
// straight or arc piece of an object, and an object's geometry by handle.
#pragma once

#include <optional>
#include <utility>

#include "doc/drawing.h"
#include "doc/entity/annotation_kinds.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The most block entities one search looks at.
inline constexpr std::size_t kNearestCircleBudget = 100000;

struct CircleUnderPick {
  geom::Vec2 center;
  double radius = 0.0;
};
/// The circle or arc of the reference's content (nested references included) nearest to
/// the point within the aperture, in drawing coordinates; none when a nearer object of
/// another kind lies there, when the nearest circle is stretched (a non-uniform scale),
/// or when nothing is that near.
std::optional<CircleUnderPick> nearest_circle_in_block(const doc::Drawing& drawing, const doc::Insert& insert,
                                                       geom::Vec2 pick, double aperture);

/// The end of the line from `start` to `end` that an angle's ray from the vertex runs
/// through, chosen by the pick: the far end unless the pick lies on the near end's side;
/// with which end it is (Start or End).
std::pair<geom::Vec2, doc::DimSnap> angle_ray_end(geom::Vec2 vertex, geom::Vec2 pick, geom::Vec2 start,
                                                  geom::Vec2 end);

/// The first line or arc piece among the object's curves.
std::optional<geom::Segment> first_segment_of_entity(const doc::EntityKind& geometry);

/// A copy of the geometry of the object of the current drawing (model space, then the
/// layouts); none without a drawing or such an object.
std::optional<doc::EntityKind> entity_geometry_by_handle(const Session& session, doc::Handle handle);

}  // namespace quodra::engine
