// Small builders of dock models for the tests.
#pragma once

#include <limits>

#include "dock/dock_model.h"
#include "dock/dock_style.h"

namespace quodra::dock::testing {

using P = Panel;

inline constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

/// The default style with panels at least 96 points tall.
inline DockStyle style() {
  // Built without a theme, so the colours keep their zero defaults.
  DockStyle s;
  s.min_panel_extent = 96;
  return s;
}

// `active` is an index into the list, not a panel; 0 is the first tab.
inline DockNode tabs(std::vector<Panel> p, std::size_t active = 0) { return make_tabs(std::move(p), active); }
inline DockNode hsplit(DockNode a, DockNode b, SplitSize s = {}) {
  return make_split(SplitAxis::Horizontal, s, std::move(a), std::move(b));
}
inline DockNode vsplit(DockNode a, DockNode b, SplitSize s = {}) {
  return make_split(SplitAxis::Vertical, s, std::move(a), std::move(b));
}
inline DockNode stack(std::vector<StackEntry> e) { return node::Stack{std::move(e)}; }
/// Columns of groups of panels, each column 240 wide.
inline DockNode dock(ColumnSide side, std::vector<std::vector<std::vector<Panel>>> columns) {
  node::Dock d{side, {}};
  for (auto& groups : columns) {
    // The width is not set here, so it is the one `DockColumn` starts with.
    DockColumn c;
    // Each group starts with its first panel active.
    for (auto& g : groups) c.groups.push_back(DockGroup{g, 0, false, std::nullopt});
    d.columns.push_back(std::move(c));
  }
  return d;
}
inline DockWindow window(DockNode root, DockRect rect = {10, 10, 200, 200}) {
  // Each window takes its id from `next_dock_window_id`, so callers need not supply one.
  return DockWindow{next_dock_window_id(), std::move(root), rect};
}
// Passing `std::nullopt` as the root gives a model without a main tree. Nothing is validated here,
// so unsound models can be built too.
inline DockModel model(std::optional<DockNode> root, std::vector<DockWindow> floating = {}) {
  DockModel m;
  m.root = std::move(root);
  m.floating = std::move(floating);
  return m;
}

}  // namespace quodra::dock::testing
