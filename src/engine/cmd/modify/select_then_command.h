// ERASE, MOVE, COPY, ROTATE, SCALE, MIRROR and EXPLODE at the command line: objects are selected
// first (or taken from the pick-first selection), then the points and values each edit
// needs are asked for, with a preview and a drag transform for the cursor.
#pragma once

#include <cstdint>
#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

enum class SelectThenKind : std::uint8_t { Erase, Move, Copy, Rotate, Scale, Mirror, Explode };

/// A new command of that kind, in its selection stage.
CommandPtr new_select_then_command(SelectThenKind kind);

std::expected<CommandPtr, CommandError> erase_command_factory(Session& session);
std::expected<CommandPtr, CommandError> move_command_factory(Session& session);
std::expected<CommandPtr, CommandError> copy_command_factory(Session& session);
std::expected<CommandPtr, CommandError> rotate_command_factory(Session& session);
std::expected<CommandPtr, CommandError> scale_command_factory(Session& session);
std::expected<CommandPtr, CommandError> mirror_command_factory(Session& session);
std::expected<CommandPtr, CommandError> explode_command_factory(Session& session);

}  // namespace quodra::engine
