#include "dock/group_menu.h"

#include <algorithm>

namespace quodra::dock {

std::vector<Panel> move_group_candidates(const DockModel& model, const std::vector<Panel>& group,
                                         const CapabilityPolicy& policy) {
  std::vector<Panel> out;
  if (group.empty()) return out;
  for (Panel p : group)
    if (!effective_capabilities(policy, p).movable) return out;
  std::vector<PanelLocation> places;
  for (Panel c : join_candidates(model, group.front(), policy)) {
    if (std::find(group.begin(), group.end(), c) != group.end()) continue;
    const auto loc = locate_panel(model, c);
    if (!loc || std::find(places.begin(), places.end(), *loc) != places.end()) continue;
    places.push_back(*loc);
    out.push_back(c);
  }
  return out;
}

}  // namespace quodra::dock
