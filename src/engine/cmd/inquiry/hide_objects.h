// HIDEOBJECTS: objects hidden from view for this session (not saved, not undone).
#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// Hides the handles that name an object of the current drawing (model space or a
/// layout) and are not hidden yet, and clears the selection; gives how many.
std::expected<std::size_t, CommandError> hide_objects(Session& session, const std::vector<doc::Handle>& handles);

HandlerResult hideobjects_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> new_hideobjects_command(Session& session);

CommandSpec hideobjects_entry();

}  // namespace quodra::engine
