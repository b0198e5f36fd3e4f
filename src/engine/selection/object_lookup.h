// Objects of the current drawing by handle: a copy of one, and whether it may be
// edited (not on a locked layer, inside the working set of an in-place reference edit).
#pragma once

#include <expected>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Model space first, then each layout; block definitions are not searched.
std::expected<doc::Entity, CommandError> require_current_entity(const Session& session, doc::Handle handle);
/// True when the object may not be edited; false without a drawing.
bool object_locked(const Session& session, doc::Handle handle);

}  // namespace quodra::engine
