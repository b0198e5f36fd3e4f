// Recording, grouping, marking and limiting undo steps.
#include "engine/state/undo_history.h"

#include <algorithm>

namespace quodra::engine {

namespace {

// A mark equal to n stays, since it is the current position.
void drop_marks_above(UndoHistory& h, std::size_t n) {
  std::erase_if(h.marks, [n](std::size_t m) { return m > n; });
}

void keep_newest(std::deque<UndoStep>& steps, std::size_t keep) {
  if (steps.size() > keep) steps.erase(steps.begin(), steps.end() - static_cast<std::ptrdiff_t>(keep));
}

}  // namespace

void record_undo_step(UndoHistory& h, UndoStep step) {
  h.redo.clear();
  if (h.control == UndoControl::None) {
    h.steps.clear();
    return;
  }
  if (h.control == UndoControl::One) {
    h.steps.clear();
    h.steps.push_back(std::move(step));
    return;
  }
  // Marks or a group start past n can remain after steps were taken away; both are brought back to
  // what still exists before the new step goes in.
  const std::size_t n = h.steps.size();
  drop_marks_above(h, n);
  if (h.open_group && *h.open_group > n) h.open_group = n;
  h.steps.push_back(std::move(step));
  if (n + 1 <= kMaxUndoSteps) return;

  const std::size_t excess = n + 1 - kMaxUndoSteps;
  // Up to k steps go from before the open group. With a group at 3 and 2001 steps, excess and k
  // are both 1 and the group start becomes 2.
  const std::size_t k = h.open_group ? std::min(excess, *h.open_group) : excess;
  h.steps.erase(h.steps.begin(), h.steps.begin() + static_cast<std::ptrdiff_t>(k));
  for (auto& m : h.marks) m = m > k ? m - k : 0;
  if (h.open_group) h.open_group = *h.open_group > k ? *h.open_group - k : 0;
  if (k < excess) {
    // The open group's first step keeps the snapshot from before the group; the steps
    // right after it go instead.
    const std::size_t size = h.steps.size();
    // With a group at 0, k is 0, so s is 1 and e is 2: step 0 stays, step 1 goes, and a mark at 7
    // moves to 6.
    const std::size_t s = std::min(*h.open_group + 1, size);
    const std::size_t e = std::min(s + (excess - k), size);
    h.steps.erase(h.steps.begin() + static_cast<std::ptrdiff_t>(s), h.steps.begin() + static_cast<std::ptrdiff_t>(e));
    for (auto& m : h.marks)
      if (m > s) m = std::max(s, m - (e - s));
  }
}

bool label_undo_step(UndoHistory& h, std::string_view label) {
  std::optional<std::size_t> group = h.open_group;
  h.open_group.reset();
  if (!group) return false;
  const std::size_t b = *group;
  // Later steps hold snapshots from inside the group, so keeping just step b makes one undo go
  // back to before the group. When nothing was recorded since the group opened, size equals b and
  // no step is labelled.
  if (h.steps.size() > b) {
    h.steps.erase(h.steps.begin() + static_cast<std::ptrdiff_t>(b) + 1, h.steps.end());
    h.steps[b].label = std::string(label);
  }
  drop_marks_above(h, b);
  return true;
}

void add_undo_mark(UndoHistory& h) {
  const std::size_t n = h.steps.size();
  drop_marks_above(h, n);
  const bool full = h.marks.size() >= kMaxUndoMarks;
  h.marks.push_back(n);
  if (full) h.marks.erase(h.marks.begin());
}

void set_undo_control(UndoHistory& h, UndoControl control) {
  h.control = control;
  if (control == UndoControl::All) return;
  h.open_group.reset();
  h.marks.clear();
  h.redo.clear();
  keep_newest(h.steps, control == UndoControl::None ? 0 : 1);
}

}  // namespace quodra::engine
