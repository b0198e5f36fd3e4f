// The typed PAN: the view follows a base point to a second point; Exit, Start (back to
// the view PAN began with) and Extents while it runs. Only the view and its history
// change, never the drawing.
#pragma once

#include <expected>

#include "engine/session/catalog.h"
#include "engine/state/view_history.h"

namespace quodra::engine {

/// Shows everything of the current space without adding to the view history; the
/// command goes on (false).
std::expected<bool, CommandError> pan_extents(Session& session);
/// Back to the view PAN began with, when that view is usable; the command goes on.
std::expected<bool, CommandError> pan_start_view(const ViewState& start_view, Session& session);
/// Ends PAN (true): a pan that ended where it began takes back the history entry its
/// start added.
std::expected<bool, CommandError> pan_exit(const ViewState& start_view, Session& session);

/// The interactive factory of `pan`.
std::expected<CommandPtr, CommandError> new_realtime_pan_command(Session& session);

}  // namespace quodra::engine
