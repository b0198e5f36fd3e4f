// The undo history of one open drawing: snapshot steps, the redo list, marks, an open
// group and the control mode, with the four operations that record changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include <string>

#include "doc/handle.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

/// One recorded change: the drawing and selection before it, under the command's title.
struct UndoStep {
  std::string label;
  std::vector<doc::Handle> selection;
  DrawingPtr drawing;
};

/// All keeps every step (up to the limit), None keeps none, One keeps the last.
enum class UndoControl : std::uint8_t { All = 0, None = 1, One = 2 };

inline constexpr std::size_t kMaxUndoSteps = 2000;
inline constexpr std::size_t kMaxUndoMarks = 1000;

/// Positions (marks, the group start) count steps: position n is "after n steps".
struct UndoHistory {
  // Deques: the oldest step goes at each change once the limit is reached, and that must
  // not cost a move of every step kept (a long script records one step a line).
  std::deque<UndoStep> steps;  // oldest first
  std::deque<UndoStep> redo;
  std::vector<std::size_t> marks;  // in the order set
  std::optional<std::size_t> open_group;
  bool auto_group = true;  // the UNDO command's Auto setting
  bool combine = true;
  bool layer = true;
  UndoControl control = UndoControl::All;
};

/// Records the snapshot from before a change. Empties the redo list, drops marks above
/// the current position, and keeps at most 2000 steps, never dropping the step that
/// holds an open group's starting snapshot.
void record_undo_step(UndoHistory& history, UndoStep step);

/// Closes the open group into one step labelled `label`; false when none was open.
bool label_undo_step(UndoHistory& history, std::string_view label);

/// Marks the current position (at most 1000 marks, the oldest dropped first).
void add_undo_mark(UndoHistory& history);

/// None and One also drop the group, the marks, the redo list and all but 0 or 1 steps.
void set_undo_control(UndoHistory& history, UndoControl control);

}  // namespace quodra::engine
