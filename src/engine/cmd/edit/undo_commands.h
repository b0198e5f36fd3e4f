// The undo and redo commands: the structured handlers of u, undo, redo and mredo and
// the interactive UNDO and MREDO that collect their answers.
#pragma once

#include <optional>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// A flag argument: a boolean, a non-zero integer, or a yes/no word; none otherwise.
std::optional<bool> arg_flag(const Json& args, std::string_view key);

HandlerResult undo_api(Session& session, const Json& args);
HandlerResult u_api(Session& session, const Json& args);
HandlerResult redo_api(Session& session, const Json& args);
HandlerResult mredo_api(Session& session, const Json& args);

/// Back to the last mark (everything when there is none and confirm is set).
HandlerResult undo_back(Session& session, bool confirm);
/// Redoes up to count steps.
HandlerResult redo_steps(Session& session, std::size_t count);

std::expected<CommandPtr, CommandError> new_undo_command(Session& session);
std::expected<CommandPtr, CommandError> new_mredo_command(Session& session);

}  // namespace quodra::engine
