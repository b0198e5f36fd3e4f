// Collecting multileaders with block content into one: the first keeps its identity and
// takes every leader line; the blocks hang from a new landing in a row, a column or
// wrapped rows, the first as its content and the others as block references of their own.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

enum class MleaderCollectMode : std::uint8_t { Horizontal, Vertical, Wrap };

/// Without a spacing, the first multileader's style landing gap (0.09 when it has no
/// style). {"handle", "blocks", "collected"}.
HandlerResult collect_mleaders(Session& session, const std::vector<doc::Handle>& handles, geom::Vec2 location,
                               MleaderCollectMode mode, double width, std::optional<double> spacing);

/// {handles?, at, mode?, width?, spacing?}.
HandlerResult mleadercollect_api(Session& session, const Json& args);

}  // namespace quodra::engine
