// Splitting a hatch of several separate areas into one hatch per area.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "geom/types.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// For each loop of [first, last): the other polygons of more than two points that hold
/// its sample point by the even-odd rule, smallest area first (ties in index order), so
/// the first is the loop that immediately encloses it; a loop without a sample has none.
std::vector<std::vector<std::size_t>> hatch_loop_containers(std::pair<std::size_t, std::size_t> range,
                                                           const std::vector<std::optional<geom::Vec2>>& samples,
                                                           const std::vector<std::vector<geom::Vec2>>& polygons);

/// Each outer loop with the holes directly inside it is one area. The hatch keeps its
/// first area; every further one becomes a new hatch with the same properties in the
/// same space, at the back of the draw order. The new handles (none when the handle
/// names no hatch or it has one area). A hatch of more than 2000 loops is refused.
std::expected<std::vector<doc::Handle>, CommandError> separate_hatch(Session& session, doc::Handle handle);

}  // namespace quodra::engine
