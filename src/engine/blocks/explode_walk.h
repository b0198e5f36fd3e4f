// The walk EXPLODE and BURST share: each chosen object is replaced in the current space
// by the pieces it breaks into.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

class Session;

/// The pieces an object becomes, or nothing when it is left alone.
using PiecesOf = std::function<std::optional<std::vector<doc::Entity>>(const doc::Drawing&, const doc::Entity&)>;

/// Replaces each object by its pieces, in the current space (model space through an active
/// floating viewport, else the current layout), with new handles. Locked objects are skipped,
/// and so are references of blocks that do not allow exploding (with a notice). The selection
/// is cleared. Returns the handles made.
std::expected<std::vector<doc::Handle>, CommandError> replace_by_pieces(Session& session,
                                                                        const std::vector<doc::Handle>& handles,
                                                                        const PiecesOf& pieces_of);

}  // namespace quodra::engine
