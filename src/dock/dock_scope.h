// What an action on a panel concerns: the panel alone, its group, or its column in the
// main tree or its floating window; and the move change that takes that scope along.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dock/dock_model.h"

namespace quodra::dock {

enum class DockScope : std::uint8_t { Panel, Group, ColumnOrWindow };

/// The panels an action of that scope concerns, in order. The group's when it is one
/// (empty when the panel has none); the column's or the window's, group by group, for a
/// panel in a column or a floating window (empty when that is gone), and the panel alone
/// in a tab group or stack of the main tree or outside the layout.
std::vector<Panel> panels_in_scope(const DockModel& model, Panel panel, DockScope scope);

/// How many panels share the panel's group with it (itself counted); none when it is
/// not in the layout.
std::optional<std::size_t> container_panel_count(const DockModel& model, Panel panel);

/// The move for a panel, its group, or its column or window: a group moves as a group, a
/// column or window as the window when the panel floats, else as its column; the panel
/// alone moves beside the target's anchor, or as itself to a new dock or a float.
DockChange scoped_move_change(DockScope scope, const DockModel& model, Panel panel, const DockTarget& to);

/// The earlier result when there is one, else the first candidate not excluded that sits
/// in a tab group or stack of the main tree (not in a floating window, not in a column):
/// a search over several candidate lists passes its result along, as one search.
std::optional<Panel> first_panel_in_main_tree(std::optional<Panel> earlier, std::span<const Panel> candidates,
                                              std::span<const Panel> excluded, const DockModel& model);

/// The panels of the last column of the main tree's side dock on `side`, group by group;
/// none when there is no such dock within the first 8192 nodes or it has no columns.
std::optional<std::vector<Panel>> side_dock_last_column_panels(const DockModel& model, ColumnSide side);

}  // namespace quodra::dock
