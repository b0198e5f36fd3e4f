// Closing and reopening panels where they were. When panels close, the caller keeps a
// DockLocation for each: an anchor panel that stays, a placement against it and the sizes
// of the surroundings. reopen_panel puts a panel back from such a record, on a copy of
// the model that replaces it only when sound.
#pragma once

#include "dock/dock_model.h"

namespace quodra::dock {

/// Where the panel sits now, as a record to reopen it from; NotFound when it is not in
/// the model, or the model's soundness problem.
std::expected<DockLocation, DockError> remembered_location(const DockModel& model, Panel panel);
/// One location per panel, each computed as if the panels after it were already gone, so
/// that reopening them in list order always finds each anchor. Panels without one are
/// left out.
std::vector<std::pair<Panel, DockLocation>> remembered_locations(const DockModel& model, const std::vector<Panel>& panels);

/// The location of a panel in one tree's tab groups and stacks; none when it is in none.
std::optional<DockLocation> tree_location(const DockNode& tree, Panel panel);
std::optional<Panel> first_tree_panel(const DockNode& tree);
std::vector<Panel> tree_panel_list(const DockNode& tree);

/// DockError::None on success; PanelTwice when the panel is open already.
DockError reopen_panel(DockModel& model, Panel panel, const DockLocation& where);

}  // namespace quodra::dock
