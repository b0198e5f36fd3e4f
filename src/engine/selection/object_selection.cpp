// The selection step.
#include "engine/selection/object_selection.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Past this many recorded picks the oldest entry is dropped. Its objects stay selected, but undo
// can no longer reach them.
constexpr std::size_t kHistoryLimit = 1000;

bool contains(const std::vector<doc::Handle>& list, doc::Handle h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}

void set_previous(Session& session, const std::vector<doc::Handle>& handles) {
  if (DocumentSlot* doc = session.current_document()) doc->previous_selection = handles;
}

// Reverses the newest history entry by its own flag, whatever the current mode is. Objects that
// had been taken out come back at the end, so their former place is lost.
void undo_last(ObjectSelection& sel, Session& session) {
  if (sel.history.empty()) {
    session_echo(session, "Nothing to undo.");
  } else {
    // Moved out first, because pop_back destroys the element that back() refers to.
    SelectionPick last = std::move(sel.history.back());
    sel.history.pop_back();
    if (last.removed) {
      sel.selected.insert(sel.selected.end(), last.handles.begin(), last.handles.end());
    } else {
      std::erase_if(sel.selected, [&](doc::Handle h) { return contains(last.handles, h); });
    }
  }
  // Runs after an undo with nothing to take back too, so the total is echoed and the session's
  // selection is set in both cases.
  session_echo_string(session, fmt::format("{} total", sel.selected.size()));
  set_selection(session, sel.selected);
}

SelectionStep picked(ObjectSelection& sel, Session& session, const std::vector<doc::Handle>& picks) {
  std::vector<doc::Handle> changed;
  if (sel.mode == SelectionMode::Add) {
    for (doc::Handle h : picks)
      if (!contains(sel.selected, h)) {
        sel.selected.push_back(h);
        changed.push_back(h);
      }
  } else {
    // Walks the selection, not the picks: a handle repeated in the picks is recorded once and one
    // that was not selected is left out. Undo can then append the recorded handles without
    // creating repeats.
    for (doc::Handle h : sel.selected)
      if (contains(picks, h)) changed.push_back(h);
    std::erase_if(sel.selected, [&](doc::Handle h) { return contains(changed, h); });
  }
  // A pick without effect leaves no entry, so undo goes straight to the last pick that changed
  // something.
  if (!changed.empty()) {
    if (sel.history.size() >= kHistoryLimit) sel.history.pop_front();
    sel.history.push_back(SelectionPick{std::move(changed), sel.mode == SelectionMode::Remove});
  }
  // "found" counts the handles passed in, not those that changed: picking 1 again while 1 and 2
  // are selected gives "1 found, 2 total".
  if (picks.empty())
    session_echo(session, "0 found");
  else
    session_echo_string(session, fmt::format("{} found, {} total", picks.size(), sel.selected.size()));
  set_selection(session, sel.selected);
  // Tests the selection rather than the picks, so an empty pick keeps a one-pick step waiting.
  if (sel.one_pick && !sel.selected.empty()) {
    sel.done = true;
    set_previous(session, sel.selected);
    return {SelectionStep::Done{sel.selected}};
  }
  return {SelectionStep::Pending{}};
}

}  // namespace

ObjectSelection new_object_selection(Session& session) {
  ObjectSelection sel;
  std::vector<doc::Handle> current = selection_handles(session);
  if (!current.empty() && session.settings.pickfirst) {
    // Must come before the move below, which takes the handles out of the local list.
    set_previous(session, current);
    sel.selected = std::move(current);
    sel.done = true;
  }
  return sel;
}

ObjectSelection new_single_object_selection() {
  ObjectSelection sel;
  sel.one_pick = true;
  return sel;
}

SelectionStep select_objects_step(ObjectSelection& sel, Session& session, const CommandInput& input) {
  const std::string* typed = nullptr;
  if (auto* t = std::get_if<CommandInput::Text>(&input.v)) typed = &t->text;
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) typed = &k->text;
  if (typed) {
    std::string word = base::ascii_to_lower(base::trim_unicode(*typed));
    if (word == "a" || word == "add") {
      sel.mode = SelectionMode::Add;
    } else if (word == "r" || word == "remove") {
      sel.mode = SelectionMode::Remove;
    } else if (word == "u" || word == "undo") {
      undo_last(sel, session);
    } else {
      echo_refused_input(session, "*Invalid selection*");
    }
    // Words leave the step pending, even in one-pick mode; only a pick or Enter can end it.
    return {SelectionStep::Pending{}};
  }
  if (auto* h = std::get_if<CommandInput::Handles>(&input.v)) return picked(sel, session, h->handles);
  if (auto* p = std::get_if<CommandInput::Pick>(&input.v)) return picked(sel, session, {p->pick.handle});
  if (std::holds_alternative<CommandInput::Enter>(input.v)) {
    sel.done = true;
    // An empty result leaves the stored previous selection as it was.
    if (sel.selected.empty()) return {SelectionStep::Nothing{}};
    set_previous(session, sel.selected);
    return {SelectionStep::Done{sel.selected}};
  }
  return {SelectionStep::Pending{}};
}

Prompt object_selection_prompt(const ObjectSelection& sel) {
  // Remove mode is tested first, so it also overrides the singular text of a one-pick step.
  const char* text = sel.mode == SelectionMode::Remove ? "Remove objects" : sel.one_pick ? "Select object" : "Select objects";
  return new_prompt(text, true, false, false, true, true);
}

}  // namespace quodra::engine
