// Undoing and redoing one step of the current document.
#include "engine/undo/undo_steps.h"

#include <algorithm>

#include "doc/drawing.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Moves one step between the undo and redo lists of the current document. Both directions share
// swap_step, whose flag decides which list gives and which receives: the newest step supplies the
// drawing, and the state being left goes onto the other list under the same label. The two
// readings at the end leave the history unchanged.
std::expected<std::optional<std::string>, CommandError> swap_step(Session& session, bool undo) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  std::deque<UndoStep>& from = undo ? doc->undo.steps : doc->undo.redo;
  std::deque<UndoStep>& to = undo ? doc->undo.redo : doc->undo.steps;
  if (from.empty()) return std::optional<std::string>{};
  UndoStep step = std::move(from.back());
  from.pop_back();
  // Must be built before doc->drawing is overwritten, or the opposite step would lose the state
  // being left.
  UndoStep inverse{step.label, doc->selection, doc->drawing};
  doc->drawing = std::move(step.drawing);
  if (inverse.drawing) follow_current_layout(*doc, *inverse.drawing);
  doc->selection.clear();
  ++doc->change_counter;
  ++doc->display_generation;
  to.push_back(std::move(inverse));
  return std::optional<std::string>{std::move(step.label)};
}

}  // namespace

std::expected<std::optional<std::string>, CommandError> undo_one_step(Session& session) {
  return swap_step(session, true);
}

std::expected<std::optional<std::string>, CommandError> redo_one_step(Session& session) {
  return swap_step(session, false);
}

std::uint32_t undoctl_value(const UndoHistory& h) {
  std::uint32_t bits = 0;
  if (h.control != UndoControl::None) bits |= 1;
  // One sets this bit on top of bit 1, so One with auto_group alone reads 1 + 2 + 4 = 7.
  if (h.control == UndoControl::One) bits |= 2;
  if (h.auto_group) bits |= 4;
  if (h.open_group) bits |= 8;
  if (h.combine) bits |= 16;
  if (h.layer) bits |= 32;
  return bits;
}

std::size_t undo_marks_count(const UndoHistory& h) {
  const std::size_t n = h.steps.size();
  // Marks above the number of steps lie in the undone part and are not counted.
  return static_cast<std::size_t>(std::count_if(h.marks.begin(), h.marks.end(), [n](std::size_t m) { return m <= n; }));
}

}  // namespace quodra::engine
