/*
 * Works out where a tab group can go and builds the request to move it, changing no model itself.
 */
#include "dock/group_menu.h"

#include <algorithm>

namespace quodra::dock {

std::vector<Panel> move_group_targets(const DockModel& model, Panel context, const std::vector<Panel>& group,
                                      const CapabilityPolicy& policy) {
  // std::all_of is true for an empty range, so an empty group has to be ruled out separately.
  const bool movable = !group.empty() && std::all_of(group.begin(), group.end(), [&](Panel p) {
    return effective_capabilities(policy, p).movable;
  });
  return movable ? join_candidates(model, context, policy) : std::vector<Panel>{};
}

change::MoveGroup move_group_change(Panel context, Panel target) {
  return change::MoveGroup{context, target::At{target, placement::Group{}}};
}

}  // namespace quodra::dock
