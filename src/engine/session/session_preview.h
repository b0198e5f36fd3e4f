// What the canvas draws under the cursor while a command or a LISP input request waits
// for a point.
#pragma once

#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A waiting LISP request's rubber band (it goes before the running command, which is
/// then not asked), else the running command's preview; then the line from a tracking
/// point on top of the point modifiers to the cursor. The command's own preview entities
/// come first; the geometry follows in the current properties, in blue when the command
/// gave entities of its own.
std::vector<doc::Entity> session_preview(Session& session, geom::Vec2 cursor);

}  // namespace quodra::engine
