// The grip points of an object of the current drawing named by its handle.
#pragma once

#include <expected>
#include <vector>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Model space first, then each layout's paper space; "no such object" when none holds
/// the handle, the no-active-document error without a drawing.
std::expected<std::vector<geom::Vec2>, CommandError> current_entity_grip_points(const Session& session,
                                                                                 doc::Handle handle);

}  // namespace quodra::engine
