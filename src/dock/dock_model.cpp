/*
 * Builds, searches and edits the trees of a dock model. Lookups walk the leaves to turn a panel
 * into a PanelLocation, and helpers resolve that location back to its tree, column or group,
 * giving null where it no longer fits. Locations hold indices and paths rather than pointers, so
 * one taken before a removal may afterwards lead elsewhere or nowhere and has to be looked up
 * again. Removal takes a tree apart by value and returns what is left, and comparison first brings
 * both trees into a common form.
 */
#include "dock/dock_model.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>

namespace quodra::dock {

DockNode make_split(SplitAxis axis, SplitSize size, DockNode first, DockNode second) {
  return node::Split{axis, size, std::move(first), std::move(second)};
}

// `active` is stored as given, with no check against the number of panels.
DockNode make_tabs(std::vector<Panel> panels, std::size_t active) { return node::Tabs{std::move(panels), active}; }

std::uint64_t next_dock_window_id() {
  static std::atomic<std::uint64_t> counter{0};
  static std::once_flag seeded;
  // Seeding runs once, and threads arriving meanwhile wait for it. A later store would set the
  // counter back and could hand out ids a second time.
  std::call_once(seeded, [] {
    std::random_device rd;
    const std::uint64_t r = (std::uint64_t{rd()} << 32) ^ rd();
    // The mask clears the top bit, so at least 2^63 ids follow the seed before the counter wraps.
    counter.store(r & ((std::uint64_t{1} << 63) - 1));
  });
  return counter.fetch_add(1);
}

namespace {

// An empty path gives the root, and the result may itself be a split. Step 0 takes the first child
// and any other value the second; a step below a leaf gives null. Serves const and mutable trees
// alike.
template <class Node>
Node* follow(Node& tree, const NodePath& path) {
  Node* n = &tree;
  for (std::uint8_t step : path) {
    auto* s = n->split();
    if (!s) return nullptr;
    n = step == 0 ? s->first.get() : s->second.get();
  }
  return n;
}

bool holds(const std::vector<Panel>& panels, Panel p) { return std::find(panels.begin(), panels.end(), p) != panels.end(); }

/// Appends the panels of one leaf, no more than `limit` in all.
void add_leaf_panels(const DockNode& n, std::vector<Panel>& out, std::size_t limit) {
  // The limit counts what is already in `out`, so it holds across several leaves and trees, not
  // for each leaf.
  auto add = [&](Panel p) {
    if (out.size() < limit) out.push_back(p);
  };
  if (auto* t = n.tabs())
    for (Panel p : t->panels) add(p);
  else if (auto* s = n.stack())
    for (const auto& e : s->entries) add(e.panel);
  else if (auto* d = n.dock())
    for (const auto& c : d->columns)
      for (const auto& g : c.groups)
        for (Panel p : g.panels) add(p);
}

/// Depth-first panels of a tree; a node is taken only while the list is short of `limit`.
void collect_tree_panels(const DockNode& tree, std::vector<Panel>& out, std::size_t limit) {
  // An explicit stack replaces recursion, so a deep tree does not use up the call stack.
  std::vector<const DockNode*> stack{&tree};
  std::size_t visited = 0;
  // Splits count as visited too, so the bound covers nodes, not just leaves.
  while (!stack.empty() && out.size() < limit && visited < MAX_NODES) {
    const DockNode* n = stack.back();
    stack.pop_back();
    ++visited;
    if (auto* s = n->split()) {
      // The second child is pushed first so that the first is popped, and listed, before it.
      stack.push_back(s->second.get());
      stack.push_back(s->first.get());
    } else {
      add_leaf_panels(*n, out, limit);
    }
  }
}

// Calls fn(leaf, path) depth first until fn returns true. For [a | [b | c]] the paths are {0},
// {1,0} and {1,1}. The stack holds plain pointers to waiting nodes, so fn may change a leaf's
// contents but must not destroy or replace other nodes.
template <class Tree, class Fn>
void for_each_leaf(Tree& tree, Fn&& fn) {
  std::vector<std::pair<Tree*, NodePath>> stack{{&tree, {}}};
  std::size_t visited = 0;
  while (!stack.empty() && visited < MAX_NODES) {
    // The entry is moved into locals before the pop; the pushes below may reallocate the stack, so
    // a reference into it would not do.
    auto [n, path] = std::move(stack.back());
    stack.pop_back();
    ++visited;
    if (auto* s = n->split()) {
      // The copy for the second child has to be made before 0 is appended: from {1} come {1,1}
      // here and {1,0} for the first child.
      NodePath second = path;
      second.push_back(1);
      path.push_back(0);
      stack.emplace_back(s->second.get(), std::move(second));
      stack.emplace_back(s->first.get(), std::move(path));
    } else {
      if (fn(*n, path)) return;
    }
  }
}

/// The location of the panel in a tab group or stack leaf, or in a dock's group.
template <class Fn>
void visit_locations(const DockModel& model, Fn&& fn) {
  // Windows come before the main tree because locate_panel and panel_locations keep the first
  // location reported; swapping the two would change which duplicate wins.
  const std::size_t windows = std::min(model.floating.size(), MAX_WINDOWS);
  for (std::size_t w = 0; w < windows; ++w)
    for_each_leaf(model.floating[w].root, [&](const DockNode& n, const NodePath& path) {
      // A column dock in a window's tree reports nothing, as location::Docked has no window index.
      if (auto* t = n.tabs())
        for (Panel p : t->panels) fn(p, PanelLocation{location::Floating{w, path}});
      else if (auto* s = n.stack())
        for (const auto& e : s->entries) fn(e.panel, PanelLocation{location::Floating{w, path}});
      return false;
    });
  if (!model.root) return;
  for_each_leaf(*model.root, [&](const DockNode& n, const NodePath& path) {
    if (auto* t = n.tabs())
      for (Panel p : t->panels) fn(p, PanelLocation{location::Leaf{path}});
    else if (auto* s = n.stack())
      for (const auto& e : s->entries) fn(e.panel, PanelLocation{location::Leaf{path}});
    else if (auto* d = n.dock())
      for (std::size_t c = 0; c < d->columns.size(); ++c)
        for (std::size_t g = 0; g < d->columns[c].groups.size(); ++g)
          for (Panel p : d->columns[c].groups[g].panels) fn(p, PanelLocation{location::Docked{path, c, g}});
    return false;
  });
}

// Docked and Leaf locations both start from the main tree. The window index is checked because
// erasing a window can leave a location pointing past the end.
template <class Model>
auto* tree_of(Model& model, const PanelLocation& loc) {
  using Node = std::conditional_t<std::is_const_v<Model>, const DockNode, DockNode>;
  if (auto* f = std::get_if<location::Floating>(&loc))
    return f->window < model.floating.size() ? static_cast<Node*>(&model.floating[f->window].root) : nullptr;
  return model.root ? static_cast<Node*>(&*model.root) : nullptr;
}

// Null for Leaf and Floating locations, and for a path that no longer ends at a column dock or a
// column index out of range.
template <class Model>
auto* column_of(Model& model, const PanelLocation& loc) {
  using Column = std::conditional_t<std::is_const_v<Model>, const DockColumn, DockColumn>;
  auto* d = std::get_if<location::Docked>(&loc);
  if (!d || !model.root) return static_cast<Column*>(nullptr);
  auto* n = follow(*model.root, d->path);
  auto* dock = n ? n->dock() : nullptr;
  if (!dock || d->column >= dock->columns.size()) return static_cast<Column*>(nullptr);
  return static_cast<Column*>(&dock->columns[d->column]);
}

template <class Model>
auto* group_of(Model& model, const PanelLocation& loc) {
  using Group = std::conditional_t<std::is_const_v<Model>, const DockGroup, DockGroup>;
  auto* c = column_of(model, loc);
  if (!c) return static_cast<Group*>(nullptr);
  // std::get cannot throw here: column_of returns a column only when the location holds Docked.
  const std::size_t g = std::get<location::Docked>(loc).group;
  return g < c->groups.size() ? static_cast<Group*>(&c->groups[g]) : nullptr;
}

// The pointer refers into the stack's entry vector and lasts only until entries are added or
// erased there.
template <class Tree>
auto* find_stack_entry(Tree& tree, Panel panel) {
  using Entry = std::conditional_t<std::is_const_v<Tree>, const StackEntry, StackEntry>;
  Entry* found = nullptr;
  for_each_leaf(tree, [&](auto& n, const NodePath&) {
    if (auto* s = n.stack())
      for (auto& e : s->entries)
        if (e.panel == panel) {
          found = &e;
          return true;
        }
    return false;
  });
  return found;
}

// The cursor moves on before the test, so a window found sits at cursor - 1. Calling again with
// the same cursor continues with the windows behind it.
template <class Windows>
auto* next_window(Windows& windows, std::size_t& cursor, Panel panel) {
  while (cursor < windows.size()) {
    auto& w = windows[cursor++];
    if (holds(tree_panels(w.root), panel)) return &w;
  }
  // The cast gives both returns the same type, which `auto*` needs. The operand of decltype is not
  // evaluated, so an empty list is fine.
  return static_cast<decltype(&windows[0])>(nullptr);
}

/// New active index of a list after removing the entry at `removed`.
std::size_t active_after_removal(std::size_t active, std::size_t removed, std::size_t old_size) {
  // The list must have held at least one entry, or this subtraction wraps around.
  const std::size_t new_size = old_size - 1;
  // With 4 tabs and tab 3 active, removing tab 1 gives 2, the same panel as before. When the
  // active tab itself goes, its successor takes over: removing 1 of 4 leaves 1. Removing the last,
  // 2 of 3, falls back to 1. An `active` out of range is treated as if the removed tab had been
  // active.
  if (active < old_size && active != removed) return active > removed ? active - 1 : active;
  return new_size == 0 ? 0 : std::min(removed, new_size - 1);
}

/// Removes the first occurrence; true when there was one.
bool remove_tab(std::vector<Panel>& panels, std::size_t& active, Panel panel) {
  auto it = std::find(panels.begin(), panels.end(), panel);
  if (it == panels.end()) return false;
  const auto i = static_cast<std::size_t>(it - panels.begin());
  // Must come before the erase, since the calculation takes the old size.
  active = active_after_removal(active, i, panels.size());
  panels.erase(it);
  return true;
}

// Normal form for models_equal: sizes dropped, same-axis split runs rebuilt as one chain.
void gather_run(const DockNode& n, SplitAxis axis, std::vector<DockNode>& items);

// Both [[a | b] | c] and [a | [b | c]] become the right-leaning chain [a | [b | c]], so grouping
// no longer matters to ==. Panel order, active tabs and the open, minimized and iconic flags are
// kept and still count.
DockNode normal_form(const DockNode& n) {
  if (auto* s = n.split()) {
    std::vector<DockNode> items;
    gather_run(*s->first, s->axis, items);
    gather_run(*s->second, s->axis, items);
    // There are at least two items, as each gather_run call adds one or more.
    DockNode chain = std::move(items.back());
    // Builds from the right: with items a, b, c the chain starts as c, then i = 1 gives [b | c]
    // and i = 0 gives [a | [b | c]]. The fixed ratio makes sizes compare equal.
    for (std::size_t i = items.size() - 1; i-- > 0;)
      chain = make_split(s->axis, SplitSize{SizeKind::Ratio, 0.5f}, std::move(items[i]), std::move(chain));
    return chain;
  }
  if (auto* st = n.stack()) {
    node::Stack out = *st;
    for (auto& e : out.entries) e.height.reset();
    return out;
  }
  if (auto* d = n.dock()) {
    node::Dock out = *d;
    for (auto& c : out.columns) {
      c.width = 0;
      c.iconic_width.reset();
      for (auto& g : c.groups) g.height.reset();
    }
    return out;
  }
  return n;
}

// A split along the other axis ends the run and enters it as a single item, normalised on its own.
void gather_run(const DockNode& n, SplitAxis axis, std::vector<DockNode>& items) {
  if (auto* s = n.split(); s && s->axis == axis) {
    gather_run(*s->first, axis, items);
    gather_run(*s->second, axis, items);
  } else {
    items.push_back(normal_form(n));
  }
}

}  // namespace

// The reference points into `loc` and must not outlive it.
const NodePath& path_of(const PanelLocation& loc) {
  return std::visit([](const auto& l) -> const NodePath& { return l.path; }, loc);
}
const DockNode* location_tree(const DockModel& model, const PanelLocation& loc) { return tree_of(model, loc); }
DockNode* location_tree(DockModel& model, const PanelLocation& loc) { return tree_of(model, loc); }

const DockNode* node_at(const DockNode& tree, const NodePath& path) { return follow(tree, path); }
DockNode* node_at(DockNode& tree, const NodePath& path) { return follow(tree, path); }

// The node pointers refer into `tree` and are good only while its structure stays unchanged.
std::vector<std::pair<const DockNode*, NodePath>> tree_leaves(const DockNode& tree) {
  std::vector<std::pair<const DockNode*, NodePath>> out;
  for_each_leaf(tree, [&](const DockNode& n, const NodePath& path) {
    out.emplace_back(&n, path);
    return false;
  });
  return out;
}

std::vector<Panel> tree_panels(const DockNode& tree) {
  std::vector<Panel> out;
  collect_tree_panels(tree, out, MAX_PANELS);
  return out;
}

std::vector<Panel> dock_panels(const DockModel& model) {
  std::vector<Panel> out;
  if (model.root) collect_tree_panels(*model.root, out, MAX_PANELS);
  const std::size_t windows = std::min(model.floating.size(), MAX_WINDOWS);
  // All trees share one list, so the panel limit applies to their sum.
  for (std::size_t w = 0; w < windows && out.size() < MAX_PANELS; ++w)
    collect_tree_panels(model.floating[w].root, out, MAX_PANELS);
  return out;
}

std::optional<PanelLocation> locate_panel(const DockModel& model, Panel panel) {
  std::optional<PanelLocation> found;
  // The walk has no early exit here; the test of `found` is what keeps the first match.
  visit_locations(model, [&](Panel p, PanelLocation loc) {
    if (!found && p == panel) found = std::move(loc);
  });
  return found;
}

std::map<Panel, PanelLocation> panel_locations(const DockModel& model) {
  std::map<Panel, PanelLocation> out;
  // try_emplace leaves an existing entry alone, so a panel held twice keeps its first location.
  visit_locations(model, [&](Panel p, PanelLocation loc) { out.try_emplace(p, std::move(loc)); });
  return out;
}

std::expected<std::vector<Panel>, DockError> container_panels(const DockModel& model, Panel panel,
                                                              ContainerKind kind) {
  const auto loc = locate_panel(model, panel);
  if (!loc) return std::unexpected(DockError::NotFound);
  const bool docked = std::holds_alternative<location::Docked>(*loc);
  switch (kind) {
    case ContainerKind::Group: {
      if (docked) {
        const DockGroup* g = group_of(model, *loc);
        if (!g) return std::unexpected(DockError::NotFound);
        return g->panels;
      }
      const DockNode* tree = tree_of(model, *loc);
      const DockNode* n = tree ? follow(*tree, path_of(*loc)) : nullptr;
      if (n && n->tabs()) return n->tabs()->panels;
      // Each stack entry counts as a group of its own, so its neighbours are not returned.
      if (n && n->stack()) return std::vector<Panel>{panel};
      return std::unexpected(DockError::NotFound);
    }
    case ContainerKind::Column: {
      if (!docked) return std::unexpected(DockError::WrongKind);
      const DockColumn* c = column_of(model, *loc);
      if (!c) return std::unexpected(DockError::NotFound);
      std::vector<Panel> out;
      for (const auto& g : c->groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
      return out;
    }
    case ContainerKind::Window: {
      auto* f = std::get_if<location::Floating>(&*loc);
      if (!f) return std::unexpected(DockError::WrongKind);
      if (f->window >= model.floating.size()) return std::unexpected(DockError::NotFound);
      return tree_panels(model.floating[f->window].root);
    }
  }
  // Reached only with a `kind` outside the three enumerators, since each case returns.
  return std::unexpected(DockError::NotFound);
}

const DockGroup* dock_group_at(const DockModel& model, const PanelLocation& loc) { return group_of(model, loc); }
DockGroup* dock_group_at(DockModel& model, const PanelLocation& loc) { return group_of(model, loc); }
const DockColumn* docked_column_of(const DockModel& model, const PanelLocation& loc) { return column_of(model, loc); }
DockColumn* docked_column_of(DockModel& model, const PanelLocation& loc) { return column_of(model, loc); }

// Compares whole locations, so two entries of one stack do share a container, though
// container_panels gives each a group of its own. A panel that is not found shares nothing, not
// even with itself.
bool same_container(const DockModel& model, Panel a, Panel b) {
  const auto la = locate_panel(model, a);
  const auto lb = locate_panel(model, b);
  return la && lb && *la == *lb;
}

// The index is within the group for a docked location, else within the tab list or stack entries.
// None when the location no longer resolves or the panel is not there.
std::optional<std::size_t> position_in_container(const DockModel& model, const PanelLocation& loc, Panel panel) {
  auto index_in = [&](const std::vector<Panel>& panels) -> std::optional<std::size_t> {
    auto it = std::find(panels.begin(), panels.end(), panel);
    if (it == panels.end()) return std::nullopt;
    return static_cast<std::size_t>(it - panels.begin());
  };
  if (std::holds_alternative<location::Docked>(loc)) {
    const DockGroup* g = group_of(model, loc);
    return g ? index_in(g->panels) : std::nullopt;
  }
  const DockNode* tree = tree_of(model, loc);
  const DockNode* n = tree ? follow(*tree, path_of(loc)) : nullptr;
  if (!n) return std::nullopt;
  if (auto* t = n->tabs()) return index_in(t->panels);
  if (auto* s = n->stack())
    for (std::size_t i = 0; i < s->entries.size(); ++i)
      if (s->entries[i].panel == panel) return i;
  return std::nullopt;
}

std::optional<NodePath> find_dock_path(const DockNode& tree, ColumnSide side) {
  std::optional<NodePath> found;
  for_each_leaf(tree, [&](const DockNode& n, const NodePath& path) {
    if (auto* d = n.dock(); d && d->side == side) {
      found = path;
      return true;
    }
    return false;
  });
  return found;
}

StackEntry* stack_entry_of(DockNode& tree, Panel panel) { return find_stack_entry(tree, panel); }
const StackEntry* stack_entry_of(const DockNode& tree, Panel panel) { return find_stack_entry(tree, panel); }

// Column docks are not searched, so a panel found only there gives false and changes nothing.
// Opening a stack entry leaves the other entries as they are.
bool activate_in_tree(DockNode& tree, Panel panel) {
  bool found = false;
  for_each_leaf(tree, [&](DockNode& n, const NodePath&) {
    if (auto* t = n.tabs()) {
      auto it = std::find(t->panels.begin(), t->panels.end(), panel);
      if (it != t->panels.end()) {
        t->active = static_cast<std::size_t>(it - t->panels.begin());
        found = true;
      }
    } else if (auto* s = n.stack()) {
      for (auto& e : s->entries)
        if (e.panel == panel) {
          e.open = true;
          found = true;
          break;
        }
    }
    // The break above leaves only the entry loop; returning `found` is what ends the walk at the
    // first match.
    return found;
  });
  return found;
}

DockWindow* next_window_with_panel(std::vector<DockWindow>& windows, std::size_t& cursor, Panel panel) {
  return next_window(windows, cursor, panel);
}
const DockWindow* next_window_with_panel(const std::vector<DockWindow>& windows, std::size_t& cursor, Panel panel) {
  return next_window(windows, cursor, panel);
}

bool models_equal(const DockModel& a, const DockModel& b) {
  if (a.root.has_value() != b.root.has_value()) return false;
  if (a.root && !(normal_form(*a.root) == normal_form(*b.root))) return false;
  // Windows are compared pairwise by position, so the same windows in another order are not equal.
  if (a.floating.size() != b.floating.size()) return false;
  for (std::size_t i = 0; i < a.floating.size(); ++i) {
    if (a.floating[i].minimized != b.floating[i].minimized) return false;
    if (!(normal_form(a.floating[i].root) == normal_form(b.floating[i].root))) return false;
  }
  return true;
}

// Recurses through both halves of each split, so a panel held in several leaves is taken from each
// of them. `removed` is filled once, by the first match in depth-first order, and an entry already
// in it is kept.
std::optional<DockNode> remove_from_tree(DockNode tree, Panel panel, std::optional<StackEntry>& removed) {
  if (auto* t = tree.tabs()) {
    // remove_tab has to stand first: with `!removed` in front, the short circuit would leave the
    // panel in later tab groups.
    if (remove_tab(t->panels, t->active, panel) && !removed) removed = StackEntry{panel, true, std::nullopt};
    if (t->panels.empty()) return std::nullopt;
    return tree;
  }
  if (auto* s = tree.stack()) {
    auto it = std::find_if(s->entries.begin(), s->entries.end(), [&](const StackEntry& e) { return e.panel == panel; });
    if (it != s->entries.end()) {
      // Copied before the erase, so the entry keeps its open state and height.
      if (!removed) removed = *it;
      s->entries.erase(it);
    }
    if (s->entries.empty()) return std::nullopt;
    return tree;
  }
  if (auto* d = tree.dock()) {
    // A dock that had no columns to begin with is kept; only one emptied by the removal disappears
    // below.
    if (d->columns.empty()) return tree;
    for (auto& c : d->columns) {
      for (auto& g : c.groups)
        while (remove_tab(g.panels, g.active, panel))
          if (!removed) removed = StackEntry{panel, true, std::nullopt};
      // Empty groups go only after the loop over them has ended, and empty columns likewise, so
      // neither loop erases from the vector it is walking.
      std::erase_if(c.groups, [](const DockGroup& g) { return g.panels.empty(); });
    }
    std::erase_if(d->columns, [](const DockColumn& c) { return c.groups.empty(); });
    if (d->columns.empty()) return std::nullopt;
    return tree;
  }
  auto& s = *tree.split();
  auto first = remove_from_tree(std::move(*s.first), panel, removed);
  auto second = remove_from_tree(std::move(*s.second), panel, removed);
  // With both halves left, the split keeps its axis and size.
  if (first && second) {
    s.first = std::move(*first);
    s.second = std::move(*second);
    return tree;
  }
  // The surviving half replaces the split, so paths through it lose a step: taking a out of [a |
  // [b | c]] moves b from {1,0} to {0}. If both halves emptied, the return below passes on none.
  if (first) return first;
  return second;
}

// The main tree is tried before the windows, the reverse of locate_panel, so a panel held in both
// leaves the main tree and stays in the window.
std::optional<StackEntry> take_panel(DockModel& model, Panel panel) {
  std::optional<StackEntry> removed;
  if (model.root) {
    // The tree was moved out for the call, so the result must be assigned back even when the panel
    // was not in it. An emptied tree leaves `root` absent.
    model.root = remove_from_tree(std::move(*model.root), panel, removed);
    if (removed) return removed;
  }
  std::size_t cursor = 0;
  if (!next_window_with_panel(model.floating, cursor, panel)) return std::nullopt;
  // next_window_with_panel leaves the cursor one past the window it found.
  const std::size_t w = cursor - 1;
  // If nothing is left the window is erased, and the windows behind it move down one index, which
  // shifts the Floating locations that name them.
  auto rest = remove_from_tree(std::move(model.floating[w].root), panel, removed);
  if (rest)
    model.floating[w].root = std::move(*rest);
  else
    model.floating.erase(model.floating.begin() + static_cast<std::ptrdiff_t>(w));
  return removed;
}

}  // namespace quodra::dock
