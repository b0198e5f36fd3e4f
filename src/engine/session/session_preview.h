// What the canvas draws under the cursor while a command or a LISP input request waits
// for a point.
#pragma once

#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Appends one entity per geometry, in order, each with a copy of `common` and handle 0
/// (not an object of the drawing).
void preview_entities_from_geometries(const std::vector<doc::EntityKind>& geometries, const doc::Common& common,
                                      std::vector<doc::Entity>& out);

/// A waiting LISP request's rubber band (it goes before the running command, which is
/// then not asked), else the running command's preview; then the line from a tracking
/// point on top of the point modifiers to the cursor. The command's own preview entities
/// come first; the geometry follows in the current properties.
std::vector<doc::Entity> session_preview(Session& session, geom::Vec2 cursor);

/// The running command's drag at the cursor, with its extra geometry as entities in the
/// current properties and then the line from a tracking point, as `session_preview` has
/// them. None while a LISP request waits or when the command drags nothing.
struct DragPreview {
  DragTransform drag;
  std::vector<doc::Entity> extra;
};
std::optional<DragPreview> drag_preview(Session& session, geom::Vec2 cursor);

}  // namespace quodra::engine
