/*
 * Decides whether a workspace is usable and builds the ribbon default, which satisfies the same
 * rules. The check goes from general to specific: model soundness, a canvas somewhere, no floating
 * canvas, its place in the main tree, then where hidden panels return; the first problem ends it.
 * The ribbon default is made by laying out the panels in full and closing them one by one, so
 * their return places come from a real arrangement.
 */
#include "dock/workspace_rules.h"

#include <algorithm>
#include <vector>

#include "dock/dock_check.h"
#include "dock/dock_changes.h"
#include "dock/dock_reopen.h"

namespace quodra::dock {

namespace {

bool holds_canvas(const std::vector<Panel>& panels) {
  return std::find(panels.begin(), panels.end(), Panel::canvas) != panels.end();
}

// The main tree, second child before first, for the first place the document view must
// not be.
std::optional<std::string> canvas_placement_problem(const DockNode& root) {
  std::vector<const DockNode*> stack{&root};
  // The count stops the walk after MAX_NODES nodes, however deep the tree is; the explicit stack
  // avoids recursion.
  for (std::size_t visited = 0; !stack.empty() && visited < MAX_NODES; ++visited) {
    const DockNode* n = stack.back();
    stack.pop_back();
    if (const node::Split* s = n->split()) {
      stack.push_back(s->first.get());
      stack.push_back(s->second.get());
    } else if (const node::Tabs* t = n->tabs()) {
      // Only a shared group is refused; a canvas alone in its tabs passes and the walk goes on.
      if (holds_canvas(t->panels) && t->panels.size() > 1)
        return std::string("The document view cannot share a tab group");
    } else if (const node::Stack* st = n->stack()) {
      for (const StackEntry& e : st->entries)
        if (e.panel == Panel::canvas) return std::string("The document view cannot be collapsed");
    } else if (const node::Dock* d = n->dock()) {
      for (const DockColumn& c : d->columns)
        for (const DockGroup& g : c.groups)
          if (holds_canvas(g.panels)) return std::string("The document view cannot be in a dock");
    }
  }
  return std::nullopt;
}

bool over_canvas(const DockLocation& l) {
  if (l.anchor != Panel::canvas) return false;
  // Both a tab on the canvas and a split in its Center zone would cover it; a split at Left or
  // Right only sits beside it.
  if (std::holds_alternative<placement::Tab>(l.placement)) return true;
  const auto* split = std::get_if<placement::Split>(&l.placement);
  return split && split->zone == DockZone::Center;
}

// Closes a panel and remembers where it sat.
DockError close_remembering(Workspace& w, Panel panel) {
  // Copied before the change, because the close alters w.layout and the old places could no longer
  // be read from it.
  const DockModel before = w.layout;
  auto closed = apply_dock_change(w.layout, change::Close{panel}, CapabilityPolicy{});
  if (!closed) return closed.error();
  for (auto& [p, location] : remembered_locations(before, *closed)) w.hidden.push_back({p, std::move(location)});
  return DockError::None;
}

}  // namespace

std::optional<std::string> check_dock_workspace(const Workspace& w) {
  // Runs first, so a canvas listed twice is reported as a duplicate panel and not as a shared tab
  // group.
  if (DockError e = validate_dock_model(w.layout); e != DockError::None) return std::string(dock_error_message(e));
  // The layout is the main tree and its floating windows: a canvas that floats is in it.
  if (!holds_canvas(dock_panels(w.layout))) return std::string("The panel layout must contain its document view");
  for (const DockWindow& win : w.layout.floating)
    if (holds_canvas(tree_panels(win.root))) return std::string("The document view cannot float");
  if (w.layout.root)
    if (auto problem = canvas_placement_problem(*w.layout.root)) return problem;
  for (const HiddenPanel& h : w.hidden)
    if (over_canvas(h.location)) return std::string("A hidden panel cannot restore over the document view");
  return std::nullopt;
}

Workspace default_ribbon_workspace() {
  Workspace w;
  w.version = 2;
  DockColumn tools{{DockGroup{{Panel::toolSets}, 0, false, std::nullopt}}, 220.0f, false, std::nullopt};
  DockColumn palettes{{DockGroup{{Panel::layers}, 0, false, std::nullopt}, DockGroup{{Panel::properties}, 0, false, std::nullopt}},
                      300.0f, false, std::nullopt};
  // 520 is the sum of the two columns, 220 + 300.
  w.layout.root = make_split(SplitAxis::Horizontal, {SizeKind::FixedFirst, 520.0f},
                             DockNode(node::Dock{ColumnSide::Start, {tools, palettes}}), make_tabs({Panel::canvas}));
  for (Panel p : {Panel::layers, Panel::properties, Panel::toolSets})
    if (close_remembering(w, p) != DockError::None) {
      // A failed close may leave w with some panels closed and others open, so a fresh workspace
      // with the canvas alone is returned instead.
      Workspace plain;
      plain.version = 2;
      plain.layout.root = make_tabs({Panel::canvas});
      return plain;
    }
  return w;
}

}  // namespace quodra::dock
