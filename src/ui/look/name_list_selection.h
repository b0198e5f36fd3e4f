// Several names picked with the pointer in a list of named items: a plain click picks
// one, Ctrl adds or removes one, Shift takes every name between the anchor and the click.
// Kept by name, ignoring ASCII case, so that it survives a change of case in the list.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quodra::ui {

struct NameListSelection {
  std::vector<std::string> selected;  ///< in the order they were added
  std::optional<std::string> anchor;  ///< the name of the last plain or toggle click
};

/// One click on `names[index]` (nothing when the index is outside the list). A range
/// click extends from the anchor without moving it, onto the selection when `toggle` is
/// held too; without the anchor in the list it counts as a toggle or plain click.
void select_name_in_list(NameListSelection& selection, std::span<const std::string> names, std::size_t index,
                         bool toggle, bool range);

}  // namespace quodra::ui
