/*
 * Walks a dock model and answers the first broken rule it meets, leaving the model unchanged.
 * validate_dock_model checks the window count, then the docked tree, then the records and tree of
 * each floating window. One set of seen panels and one node count pass through the whole walk, so
 * a panel may occur once in the entire model and the node limit covers all trees together. The
 * value predicates test for finite numbers before they compare, which keeps NaN and infinity out
 * of the lengths they accept.
 */
#include "dock/dock_check.h"

#include <cmath>

namespace quodra::dock {

bool valid_rect(const DockRect& r) {
  auto coord = [](float v) { return std::isfinite(v) && v >= -MAX_EXTENT && v <= MAX_EXTENT; };
  return coord(r.x) && coord(r.y) && valid_width(r.width) && valid_width(r.height);
}

bool valid_split_size(const SplitSize& s) {
  // -0.0f is not below 0, so it passes as a plain zero.
  if (!std::isfinite(s.value) || s.value < 0) return false;
  return s.value <= (s.kind == SizeKind::Ratio ? 1.0f : MAX_EXTENT);
}

bool valid_height(float h) { return std::isfinite(h) && h >= 0 && h <= MAX_EXTENT; }
bool valid_width(float w) { return std::isfinite(w) && w > 0 && w <= MAX_EXTENT; }
bool valid_monitor(const Monitor& m) { return valid_rect(m.rect) && std::isfinite(m.scale) && m.scale > 0; }
bool valid_monitor_size(const MonitorSize& s) { return valid_width(s.first) && valid_width(s.second); }

namespace {

// The limit is tested before the insert, so once the set is full even a repeated panel answers
// LimitExceeded instead of PanelTwice.
DockError see(Panel p, std::unordered_set<Panel>& seen) {
  if (seen.size() >= MAX_PANELS) return DockError::LimitExceeded;
  if (!seen.insert(p).second) return DockError::PanelTwice;
  return DockError::None;
}

DockError check_panels(const std::vector<Panel>& panels, std::size_t active, std::unordered_set<Panel>& seen) {
  if (panels.empty()) return DockError::BadValue;
  if (panels.size() > MAX_PANELS) return DockError::LimitExceeded;
  // Empty lists were refused above, so index 0 is in range for a list that gets here; with two
  // panels 0 and 1 pass and 2 is refused.
  if (active >= panels.size()) return DockError::ActiveIndex;
  for (Panel p : panels)
    if (auto e = see(p, seen); e != DockError::None) return e;
  return DockError::None;
}

DockError check_dock(const node::Dock& d, std::size_t& nodes, std::unordered_set<Panel>& seen) {
  if (d.columns.size() > MAX_PANELS) return DockError::LimitExceeded;
  for (const auto& c : d.columns) {
    if (!valid_width(c.width)) return DockError::BadValue;
    if (c.iconic_width && !valid_width(*c.iconic_width)) return DockError::BadValue;
    if (c.groups.empty()) return DockError::BadValue;
    // A column counts as one node plus one for each group, so a column of three groups adds 4. The
    // dock node itself was already counted by check_tree.
    nodes += c.groups.size() + 1;
    if (nodes > MAX_NODES) return DockError::LimitExceeded;
    for (const auto& g : c.groups) {
      if (g.panels.empty()) return DockError::BadValue;
      if (g.height && !valid_height(*g.height)) return DockError::BadValue;
      if (auto e = check_panels(g.panels, g.active, seen); e != DockError::None) return e;
    }
  }
  return DockError::None;
}

struct Visit {
  const DockNode* node;
  std::size_t depth;
  bool left_edge, right_edge;
};

/// One tree, depth first with an explicit stack so that depth is checked before it can
/// exhaust the call stack. `main` allows column docks on the tree's outer edges.
DockError check_tree(const DockNode& root, bool main, std::size_t& nodes, std::unordered_set<Panel>& seen) {
  bool start_seen = false, end_seen = false;
  std::vector<Visit> stack{{&root, 1, true, true}};
  while (!stack.empty()) {
    const Visit v = stack.back();
    stack.pop_back();
    if (nodes < SIZE_MAX) ++nodes;
    if (v.depth > MAX_DEPTH || nodes > MAX_NODES) return DockError::LimitExceeded;
    if (auto* s = v.node->split()) {
      if (!valid_split_size(s->size)) return DockError::BadValue;
      const bool h = s->axis == SplitAxis::Horizontal;
      // A horizontal split passes the right edge to its second child and the left edge to its
      // first; a vertical split passes on neither. With one pane beside a nested horizontal pair,
      // the lone pane keeps the left edge, the last pane the right edge, and the middle one has
      // none. The second child is pushed first so that the first child is popped and checked
      // first.
      stack.push_back({s->second.get(), v.depth + 1, false, h && v.right_edge});
      stack.push_back({s->first.get(), v.depth + 1, h && v.left_edge, false});
    } else if (auto* d = v.node->dock()) {
      if (!main) return DockError::WrongKind;
      bool& met = d->side == ColumnSide::Start ? start_seen : end_seen;
      const bool edge = d->side == ColumnSide::Start ? v.left_edge : v.right_edge;
      if (!edge || met) return DockError::WrongKind;
      met = true;
      if (auto e = check_dock(*d, nodes, seen); e != DockError::None) return e;
    } else if (auto e = check_dock_leaf(*v.node, seen); e != DockError::None) {
      return e;
    }
  }
  return DockError::None;
}

}  // namespace

// A split or column dock answers None here, since check_tree handles those kinds before it calls
// this.
DockError check_dock_leaf(const DockNode& leaf, std::unordered_set<Panel>& seen) {
  if (auto* t = leaf.tabs()) return check_panels(t->panels, t->active, seen);
  if (auto* s = leaf.stack()) {
    if (s->entries.empty()) return DockError::BadValue;
    if (s->entries.size() > MAX_PANELS) return DockError::LimitExceeded;
    for (const auto& e : s->entries) {
      if (e.height && !valid_height(*e.height)) return DockError::BadValue;
      if (auto r = see(e.panel, seen); r != DockError::None) return r;
    }
  }
  return DockError::None;
}

DockError validate_dock_model(const DockModel& model) {
  if (model.floating.size() > MAX_WINDOWS) return DockError::LimitExceeded;
  std::unordered_set<Panel> seen;
  std::size_t nodes = 0;
  if (model.root)
    if (auto e = check_tree(*model.root, true, nodes, seen); e != DockError::None) return e;
  for (const auto& w : model.floating) {
    if (!valid_rect(w.rect)) return DockError::BadValue;
    if (w.native && !valid_rect(*w.native)) return DockError::BadValue;
    if (w.monitor && !valid_monitor(*w.monitor)) return DockError::BadValue;
    if (w.monitor_size && !valid_monitor_size(*w.monitor_size)) return DockError::BadValue;
    if (auto e = check_tree(w.root, false, nodes, seen); e != DockError::None) return e;
  }
  return DockError::None;
}

}  // namespace quodra::dock
