// The object-selection step that editing commands begin with: picks add or remove
// objects, "u" takes back the last pick, Enter ends the step.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "doc/handle.h"
#include "engine/session/command.h"
#include "engine/session/prompt.h"

namespace quodra::engine {

struct Session;

struct SelectionPick {
  std::vector<doc::Handle> handles;  // exactly what this pick added or took out
  bool removed = false;
};

enum class SelectionMode : std::uint8_t { Add, Remove };

struct ObjectSelection {
  std::vector<doc::Handle> selected;  // in the order added, no repeats
  std::deque<SelectionPick> history;  // at most 1000, oldest first
  bool done = false;
  bool one_pick = false;  // ends at the first pick that leaves something selected
  SelectionMode mode = SelectionMode::Add;
};

struct SelectionStep {
  struct Pending {};
  struct Done {
    std::vector<doc::Handle> handles;  // never empty
  };
  struct Nothing {};
  std::variant<Pending, Done, Nothing> v;
};

/// Takes the pre-selected objects (done at once) when PICKFIRST is on, else empty.
ObjectSelection new_object_selection(Session& session);
/// An empty one-pick step for commands that ask for a single object.
ObjectSelection new_single_object_selection();
/// Feeds one input to the step; never fails.
SelectionStep select_objects_step(ObjectSelection& selection, Session& session, const CommandInput& input);
/// "Remove objects", "Select object" or "Select objects", accepting picks and Enter.
Prompt object_selection_prompt(const ObjectSelection& selection);

}  // namespace quodra::engine
