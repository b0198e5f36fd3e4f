// What the group menu of a tab group offers beyond its fixed entries: the panels its
// whole group can move to, and the move each of them queues.
#pragma once

#include <vector>

#include "dock/dock_transaction.h"

namespace quodra::dock {

/// Every panel outside the context panel's group that takes tabs, in the layout's panel
/// order; none while the layout is locked or some panel of the group may not move.
std::vector<Panel> move_group_targets(const DockModel& model, Panel context, const std::vector<Panel>& group,
                                      const CapabilityPolicy& policy);

/// The move that choosing `target` queues: the context panel's group becomes a new group
/// next to the target's group, at the height it has.
change::MoveGroup move_group_change(Panel context, Panel target);

}  // namespace quodra::dock
