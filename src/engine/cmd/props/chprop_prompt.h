// CHPROP at the command line: objects chosen (those on locked layers left out), then
// one property after another typed and applied to all of them through the property
// call. CHANGE's Properties option runs the same dialogue with an Elev choice.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The selection that leaves out objects on locked layers: the pre-selected ones are
/// checked at once ("{} were on a locked layer."), picked ones as they come.
ObjectSelection start_unlocked_selection(Session& session);
SelectionStep unlocked_selection_step(ObjectSelection& selection, Session& session, const CommandInput& input);

/// A new CHPROP at its selection (or, with objects pre-selected, its property) prompt.
std::expected<CommandPtr, CommandError> new_chprop_command(Session& session);
/// The property dialogue on the given objects, with Elev offered; its elevation is
/// applied when it ends.
CommandPtr new_change_properties_dialogue(std::vector<doc::Handle> handles);

}  // namespace quodra::engine
