// Taking recorded steps back and forth in the current document, and the UNDOCTL and
// UNDOMARKS readings of a history.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "engine/state/command_error.h"
#include "engine/state/undo_history.h"

namespace quodra::engine {

struct Session;

/// Puts back the drawing of the newest step and moves the step onto the redo list;
/// gives its label, none when nothing is left, or "no active document".
std::expected<std::optional<std::string>, CommandError> undo_one_step(Session& session);
/// The mirror of undo_one_step over the redo list.
std::expected<std::optional<std::string>, CommandError> redo_one_step(Session& session);

/// 1 control All or One, +2 One, +4 auto, +8 a group open, +16 combine, +32 layer.
std::uint32_t undoctl_value(const UndoHistory& history);
/// The marks at or below the current position.
std::size_t undo_marks_count(const UndoHistory& history);

}  // namespace quodra::engine
