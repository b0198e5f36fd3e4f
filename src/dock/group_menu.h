// What the group menu of a tab group offers beyond its fixed entries: the other groups
// its panels can join, one entry per group.
#pragma once

#include <vector>

#include "dock/dock_transaction.h"

namespace quodra::dock {

/// The first joinable panel of every other tab group, in layout order; none while the
/// layout is locked or some panel of the group may not move.
std::vector<Panel> move_group_candidates(const DockModel& model, const std::vector<Panel>& group,
                                         const CapabilityPolicy& policy);

}  // namespace quodra::dock
