/*
 * Works out which panels an action takes along and which change moves them, by asking the model
 * where the panel sits. A location is a leaf of the main tree, a floating window or, failing both,
 * a column, and the scope functions branch on that. The functions only read the model; a change
 * built here still has to be applied by the caller.
 */
#include "dock/dock_scope.h"

#include <algorithm>

namespace quodra::dock {

std::vector<Panel> panels_in_scope(const DockModel& model, Panel panel, DockScope scope) {
  const auto of = [&](ContainerKind kind) {
    // A failed lookup becomes an empty list, so callers cannot tell why the panel has no such
    // container.
    auto panels = container_panels(model, panel, kind);
    return panels ? std::move(*panels) : std::vector<Panel>{};
  };
  switch (scope) {
    case DockScope::Panel: return {panel};
    case DockScope::Group: return of(ContainerKind::Group);
    case DockScope::ColumnOrWindow: {
      const auto loc = locate_panel(model, panel);
      // A leaf is a tab group or stack in the main tree, which has neither column nor window to
      // take along; a panel outside the layout is treated alike.
      if (!loc || std::holds_alternative<location::Leaf>(*loc)) return {panel};
      return of(std::holds_alternative<location::Floating>(*loc) ? ContainerKind::Window : ContainerKind::Column);
    }
  }
  return {panel};
}

std::optional<std::size_t> container_panel_count(const DockModel& model, Panel panel) {
  const auto panels = container_panels(model, panel, ContainerKind::Group);
  if (!panels) return std::nullopt;
  return panels->size();
}

DockChange scoped_move_change(DockScope scope, const DockModel& model, Panel panel, const DockTarget& to) {
  switch (scope) {
    case DockScope::Group: return change::MoveGroup{panel, to};
    case DockScope::ColumnOrWindow: {
      const auto loc = locate_panel(model, panel);
      if (loc && std::holds_alternative<location::Floating>(*loc)) return change::MoveWindow{panel, to};
      // A panel that is not in the layout also ends here; the container lookup made when the
      // change is checked reports the error.
      return change::MoveColumn{panel, to};
    }
    case DockScope::Panel: break;
  }
  // `Move` needs an anchor, which only an `At` target has; the other targets are passed on whole
  // in `MovePanel`.
  if (const auto* at = std::get_if<target::At>(&to)) return change::Move{panel, at->anchor, at->placement};
  return change::MovePanel{panel, to};
}

std::optional<Panel> first_panel_in_main_tree(std::optional<Panel> earlier, std::span<const Panel> candidates,
                                              std::span<const Panel> excluded, const DockModel& model) {
  // Returned unchecked: neither `excluded` nor the model is consulted for it.
  if (earlier) return earlier;
  for (Panel p : candidates) {
    if (std::find(excluded.begin(), excluded.end(), p) != excluded.end()) continue;
    const auto loc = locate_panel(model, p);
    if (loc && std::holds_alternative<location::Leaf>(*loc)) return p;
  }
  return std::nullopt;
}

std::optional<std::vector<Panel>> side_dock_last_column_panels(const DockModel& model, ColumnSide side) {
  constexpr std::size_t kMaxNodes = 8192;
  if (!model.root) return std::nullopt;
  std::vector<const DockNode*> pending{&*model.root};
  // Counts every node taken from the stack, splits included, so the walk ends even in a huge tree.
  for (std::size_t visited = 0; !pending.empty() && visited < kMaxNodes; ++visited) {
    const DockNode* n = pending.back();
    pending.pop_back();
    if (const node::Split* s = n->split()) {
      // The second child waits under the first, so that the first dock in tree order answers.
      pending.push_back(s->second.get());
      pending.push_back(s->first.get());
    } else if (const node::Dock* d = n->dock(); d && d->side == side) {
      // The first dock found on that side decides; a later one is not searched for.
      if (d->columns.empty()) return std::nullopt;
      std::vector<Panel> out;
      for (const DockGroup& g : d->columns.back().groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
      return out;
    }
  }
  return std::nullopt;
}

}  // namespace quodra::dock
