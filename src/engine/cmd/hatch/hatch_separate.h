// Splitting a hatch of several separate areas into one hatch per area.
#pragma once

#include <expected>
#include <vector>

#include "doc/handle.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Each outer loop with the holes directly inside it is one area. The hatch keeps its
/// first area; every further one becomes a new hatch with the same properties in the
/// same space, at the back of the draw order. The new handles (none when the handle
/// names no hatch or it has one area). A hatch of more than 2000 loops is refused.
std::expected<std::vector<doc::Handle>, CommandError> separate_hatch(Session& session, doc::Handle handle);

}  // namespace quodra::engine
