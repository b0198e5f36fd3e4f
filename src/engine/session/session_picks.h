// Picks on behalf of the session: the object under a point of its current space, with
// its pick box and canvas, and the selection-cycling list's hand-over.
#pragma once

#include <optional>
#include <string>

#include "doc/handle.h"
#include "engine/pick/picking.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A pick answered on behalf of an object named by its handle (an entity name handed
/// to a selection prompt): the point being submitted and the object.
struct PickHint {
  doc::Handle handle;
  geom::Vec2 point;
};

/// The answer of a session pick: no current document, or the handle found (if any).
struct SessionPick {
  bool no_document = false;
  std::optional<doc::Handle> handle;
};

/// The canvas pick under the cursor in the current space, honouring a pick hint whose
/// point equals (x, y) exactly.
SessionPick pick_entity_at_point(const Session& session, double x, double y, const std::optional<PickHint>& hint = {});

/// The object at the point in the space (none: model space) within the aperture, by the
/// drawing-level hit test; a pick at exactly the point of the object being handed over
/// from the selection-cycling list answers with that object (none when it is gone or
/// lies in another space).
SessionPick pick_object_cycling(const Session& session, SpaceRef space, double x, double y, double aperture);

/// The handle under the point in the current space (`pick_object_cycling` with the pick
/// aperture of the current view); none without a document.
std::optional<doc::Handle> pick_object_at_point(const Session& session, double x, double y);

/// The piece of the current document's line, arc or lightweight polyline nearest to the
/// point (the first of equally near ones; arcs counter-clockwise with angles in
/// [0, 2π)); none for other objects, a missing one and without a document.
std::optional<geom::Segment> object_segment_near_point(const Session& session, doc::Handle handle, geom::Vec2 point);

/// What the last cycling pick hit, so that picking the same point again in the same
/// space goes on to the next object there.
struct PickCycle {
  std::optional<geom::Vec2> point;
  std::optional<std::string> space;
  doc::Handle last;
};

/// The object at the point in the current space within the tolerance; repeated at the
/// same point, the next object there (after the last, the first again). None without a
/// document or when nothing is there.
std::optional<doc::Handle> pick_next_object_at_point(const Session& session, geom::Vec2 p, double tolerance,
                                                     PickCycle& cycle);

}  // namespace quodra::engine
