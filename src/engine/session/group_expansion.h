// Group selection: a pick of one member of a selectable group selects its other
// members too, while PICKSTYLE asks for it.
#pragma once

#include <vector>

#include "doc/handle.h"

namespace quodra::engine {

struct Session;

/// The picked handles, then the further shown members of the selectable groups they
/// belong to (group by group, in each group's order, each handle once). Unchanged when
/// group selection is off, while the group editors run, or without groups.
std::vector<doc::Handle> expand_selection_to_groups(const Session& session, std::vector<doc::Handle> picked);

}  // namespace quodra::engine
