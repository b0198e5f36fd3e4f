/*
 * Builds the starting dock layout from nested splits and wraps it in an unlocked version 2
 * workspace.
 */
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

DockNode one_column_dock(ColumnSide side, float width, std::vector<Panel> groups) {
  DockColumn column;
  column.width = width;
  // One group per panel, so layers and properties become two groups of one column, not two tabs of
  // one group.
  for (Panel p : groups) column.groups.push_back(DockGroup{{p}, 0, false, std::nullopt});
  return node::Dock{side, {std::move(column)}};
}

}  // namespace

DockModel default_dock_layout() {
  DockModel m;
  // The outer split fixes 220 for its first child, the inner one 300 for its second, so the canvas
  // takes the rest.
  m.root = make_split(
      SplitAxis::Horizontal, {SizeKind::FixedFirst, DEFAULT_LEFT_COLUMN_WIDTH},
      one_column_dock(ColumnSide::Start, DEFAULT_LEFT_COLUMN_WIDTH, {Panel::toolSets}),
      make_split(SplitAxis::Horizontal, {SizeKind::FixedSecond, DEFAULT_RIGHT_COLUMN_WIDTH}, make_tabs({Panel::canvas}),
                 one_column_dock(ColumnSide::End, DEFAULT_RIGHT_COLUMN_WIDTH, {Panel::layers, Panel::properties})));
  return m;
}

Workspace default_workspace() {
  Workspace w;
  w.version = 2;
  w.layout = default_dock_layout();
  return w;
}

}  // namespace quodra::dock
