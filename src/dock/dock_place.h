// The two halves of every move in the dock model: taking a container (a tab group, a
// dock column, a floating window) out as portable content, and putting content or a
// single panel back at a target.
#pragma once

#include "dock/dock_helpers.h"

namespace quodra::dock {

/// What was taken out of a model, until an insertion consumes it.
struct DockContent {
  std::optional<std::uint64_t> window_id;  ///< it was a whole floating window
  std::vector<DockGroup> groups;           ///< never empty when placed
  std::optional<float> width;              ///< of the column or window it came from
  std::optional<float> iconic_width;
  std::optional<DockNode> tree;            ///< the tree of the window it was
  std::optional<DockRect> rect;
  std::optional<DockRect> native;
  bool minimized = false;
  bool iconic = false;
};

DockContent content_for_group(DockGroup group);
/// One group of the panel with the remembered group's height, minimized flag and column.
DockContent content_for_panel(Panel panel, const std::optional<GroupLocation>& group);

/// One tab group of all the content's panels; the first group's shown panel stays shown.
DockNode content_tabs(const DockContent& content);
/// The groups stacked in one window: vertical splits whose ratios follow the groups'
/// heights. None for no groups.
std::optional<DockNode> groups_to_tree(const std::vector<DockGroup>& groups);

std::expected<DockContent, DockError> take_content(DockModel& model, Panel panel, ContainerKind kind);

/// `main_area` marks the panels an edge placement follows (none: the region between the
/// docks).
DockError insert_at_target(DockModel& model, DockContent content, const DockTarget& to, const PanelTest& main_area);
DockError insert_panel_at(DockModel& model, StackEntry entry, Panel anchor, const DockPlacement& placement,
                          const PanelTest& main_area);
DockError insert_into_container(DockModel& model, const PanelLocation& anchor, std::optional<std::size_t> index,
                                DockContent content);
/// Into the first tab group or stack holding the anchor: before `before` for a tab
/// placement (at the end when it is not there), right after the anchor otherwise.
bool insert_into_leaf(DockNode& tree, StackEntry entry, Panel anchor, bool tab_placement, std::optional<Panel> before);
bool split_leaf(DockNode& tree, const NodePath& path, DockNode new_node, DockZone zone);
/// As split_leaf, with the new split sized and the enclosing split of the zone's axis,
/// whose other child borders the anchor on that side, resized to `outer`.
bool split_leaf_sized(DockNode& tree, const NodePath& path, DockNode new_node, DockZone zone, SplitSize size,
                      SplitSize outer);
/// The path of the main area between the docks, following the marked panels.
NodePath main_area_path(const DockModel& model, DockZone zone, const PanelTest& test);
bool main_area_path_differs(const DockModel& model, DockZone zone, const PanelTest& test);

/// A test that marks no panel.
bool no_panel(Panel);

}  // namespace quodra::dock
