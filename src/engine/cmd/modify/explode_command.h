// EXPLODE: compound entities of the current document replaced by the simpler entities
// that draw the same (the pieces come from the renderer's per-kind explosion).
#pragma once

#include <expected>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Explodes the entities in order: locked and unknown ones and those that cannot be
/// exploded are passed over, a block reference whose block forbids exploding is named
/// on the command line; each source is removed and its pieces are added to the target
/// space with fresh handles. Clears the selection. The new handles, in creation order.
std::expected<std::vector<doc::Handle>, CommandError> explode_entities(Session& session,
                                                                       const std::vector<doc::Handle>& handles);

/// Structured handler of `explode`: {"handles": [...]} of the new entities.
std::expected<nlohmann::json, CommandError> explode_api(Session& session, const nlohmann::json& args);

}  // namespace quodra::engine
