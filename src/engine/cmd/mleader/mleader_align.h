// Aligning multileaders: their landings, with the content, moved onto a common line, in
// an even row, or turned parallel to a reference, while the arrowheads stay put.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/mleader/mleader_edit.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

enum class MleaderAlignOption : std::uint8_t { Current, Distribute, Parallel, Spacing };

struct MleaderMove {
  doc::Handle handle;
  geom::Vec2 delta;
};

/// Distribute needs the pair (first and last position); current and spacing need the
/// reference and the pair (the direction); parallel the reference alone. The number of
/// multileaders given a move.
std::expected<std::size_t, CommandError> align_mleaders(Session& session, const std::vector<doc::Handle>& handles,
                                                        std::optional<doc::Handle> reference,
                                                        MleaderAlignOption option, double spacing,
                                                        std::optional<std::pair<geom::Vec2, geom::Vec2>> pair);

/// Each multileader's last leader segment turned to the reference's direction, its
/// length kept.
std::expected<std::vector<MleaderMove>, CommandError> parallel_landing_moves(
    const std::vector<GatheredMleader>& gathered, const doc::MLeader& reference);

/// {handles?, option?, spacing?, to?, direction? | angle?, points?} -> {"aligned"}.
HandlerResult mleaderalign_api(Session& session, const Json& args);

}  // namespace quodra::engine
