/*
 * Lifts panels out of the dock model and puts them back somewhere else. `take_content` removes a
 * group, column or window and packs its panels, sizes and window data into a `DockContent`;
 * `insert_at_target` unpacks that into a new dock, a floating window or a place beside an anchor
 * panel. `insert_panel_at` does the same for one panel and goes through `insert_at_target` where
 * the anchor is docked or the placement calls for it. Locations hold indices and paths, so they
 * must be looked up again after each change of the model. Content is passed by value, so after a
 * refused insertion it survives only in a copy the caller kept.
 */
#include "dock/dock_place.h"

#include <algorithm>
#include <cmath>

#include "base/overloads.h"
#include "dock/dock_check.h"

namespace quodra::dock {

// The test that marks nothing. With it `main_area_path` steps past docks and stops at the first
// split without one.
bool no_panel(Panel) { return false; }

namespace {

// Center falls to Horizontal here, but it names no side; the callers deal with Center before they
// split.
SplitAxis axis_of(DockZone z) {
  return z == DockZone::Top || z == DockZone::Bottom ? SplitAxis::Vertical : SplitAxis::Horizontal;
}

// Flattens the groups in order, first group first. `content_active` relies on that order.
std::vector<Panel> content_panels(const DockContent& c) {
  std::vector<Panel> out;
  for (const auto& g : c.groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
  return out;
}

// The active panel of the first group stands for the whole content. Its index needs no shift,
// since that group opens the flattened list: groups {a, b} and {c} with active 1 give 1, which is
// b. An index past the end is pulled back to the last panel.
std::size_t content_active(const DockContent& c) {
  if (c.groups.empty() || c.groups[0].panels.empty()) return 0;
  return std::min(c.groups[0].active, c.groups[0].panels.size() - 1);
}

// A missing index, or one past the end, appends. The items are taken by value and moved into the
// list.
template <class T>
void insert_at(std::vector<T>& list, std::optional<std::size_t> index, std::vector<T> items) {
  const std::size_t at = std::min(index.value_or(list.size()), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(items.begin()),
              std::make_move_iterator(items.end()));
}

/// The group a leaf of a window makes when the window is taken whole.
void leaf_groups(const DockNode& leaf, std::vector<DockGroup>& out) {
  if (auto* t = leaf.tabs()) {
    out.push_back(DockGroup{t->panels, t->active, false, std::nullopt});
  } else if (auto* s = leaf.stack()) {
    // A stack becomes a single group of tabs, so the heights and open flags of its entries are not
    // carried over. A dock, below, gives its groups column by column.
    DockGroup g;
    for (const auto& e : s->entries) g.panels.push_back(e.panel);
    out.push_back(std::move(g));
  } else if (auto* d = leaf.dock()) {
    for (const auto& c : d->columns) out.insert(out.end(), c.groups.begin(), c.groups.end());
  }
}

/// Removes the column at `column` of the dock at `path`; a dock left empty is detached.
void remove_column(DockModel& model, const NodePath& path, std::size_t column) {
  // The path must name a dock in the main tree and `column` must be in range; neither is tested
  // here, so callers locate the panel just before. Pointers and references to the column are
  // invalid afterwards.
  auto& dock = *node_at(*model.root, path)->dock();
  dock.columns.erase(dock.columns.begin() + static_cast<std::ptrdiff_t>(column));
  if (dock.columns.empty()) detach_node(model, false, 0, path);
}

DockGroup lone_group(Panel p) { return DockGroup{{p}, 0, false, std::nullopt}; }

}  // namespace

DockContent content_for_group(DockGroup group) {
  DockContent c;
  c.groups.push_back(std::move(group));
  return c;
}

// Gives a panel the height, minimized state and column settings of the remembered location.
// Without one, or without a column in it, those fields keep their defaults and the insertion picks
// a width.
DockContent content_for_panel(Panel panel, const std::optional<GroupLocation>& group) {
  DockContent c;
  DockGroup g = lone_group(panel);
  if (group) {
    g.height = group->height;
    g.minimized = group->minimized;
    if (group->column) {
      c.width = group->column->width;
      c.iconic = group->column->iconic;
      c.iconic_width = group->column->iconic_width;
    }
  }
  c.groups.push_back(std::move(g));
  return c;
}

// Merges the groups into one set of tabs, dropping heights and minimized flags.
DockNode content_tabs(const DockContent& content) { return make_tabs(content_panels(content), content_active(content)); }

std::optional<DockNode> groups_to_tree(const std::vector<DockGroup>& groups) {
  if (groups.empty()) return std::nullopt;
  // Missing, infinite, NaN, zero and negative heights are passed over, which keeps each weight
  // above zero and the division below well defined.
  auto usable = [](const std::optional<float>& h) { return h && std::isfinite(*h) && *h > 0; };
  double sum = 0;
  std::size_t n = 0;
  for (const auto& g : groups)
    if (usable(g.height)) sum += *g.height, ++n;
  // A group without a usable height gets the mean of the others. When none has one, the weights
  // are 1 and the shares come out equal.
  const double fallback = n ? sum / static_cast<double>(n) : 1.0;
  std::vector<double> weight;
  for (const auto& g : groups) weight.push_back(usable(g.height) ? *g.height : fallback);

  DockNode tree = make_tabs(groups.back().panels, groups.back().active);
  double rest = weight.back();
  // Builds from the last group upwards, so `rest` holds the weight of everything from group k down
  // and the ratio is group k's share of it. A single group skips the loop and stays a plain set of
  // tabs.
  for (std::size_t k = groups.size() - 1; k-- > 0;) {
    rest += weight[k];
    const float ratio = std::clamp(static_cast<float>(weight[k] / rest), 0.0f, 1.0f);
    tree = make_split(SplitAxis::Vertical, {SizeKind::Ratio, ratio}, make_tabs(groups[k].panels, groups[k].active),
                      std::move(tree));
  }
  return tree;
}

// The location is looked up once, before anything is removed, and the branches work from it.
// `Group` takes the whole set of tabs the panel is in, but only the panel's own entry from a stack
// with several. `Column` needs a docked panel and `Window` a floating one; otherwise the answer is
// `WrongKind`.
std::expected<DockContent, DockError> take_content(DockModel& model, Panel panel, ContainerKind kind) {
  const auto loc = locate_panel(model, panel);
  switch (kind) {
    case ContainerKind::Group: {
      if (!loc) return std::unexpected(DockError::NotFound);
      if (auto* d = std::get_if<location::Docked>(&*loc)) {
        DockColumn* column = docked_column_of(model, *loc);
        if (!column || d->group >= column->groups.size()) return std::unexpected(DockError::NotFound);
        DockContent c = content_for_group(std::move(column->groups[d->group]));
        // The width has to be copied before the removals below, because `remove_column` destroys
        // what `column` points to. It lets the group open a new column as wide as the one it left.
        c.width = column->width;
        column->groups.erase(column->groups.begin() + static_cast<std::ptrdiff_t>(d->group));
        if (column->groups.empty()) remove_column(model, d->path, d->column);
        return c;
      }
      const auto* f = std::get_if<location::Floating>(&*loc);
      DockNode* tree = location_tree(model, *loc);
      DockNode* n = tree ? node_at(*tree, path_of(*loc)) : nullptr;
      if (!n) return std::unexpected(DockError::NotFound);
      DockContent c;
      // A floating window's width goes along too, so a later docking can use it as the column
      // width.
      if (f) c.width = model.floating[f->window].rect.width;
      if (auto* s = n->stack(); s && s->entries.size() > 1) {
        // The iterator is used without a check because the location says the panel is in this
        // stack. `open` turns into its opposite, `minimized`: a closed entry of height 120 becomes
        // a minimized group of height 120. The entry is read before the erase invalidates it.
        auto it = std::find_if(s->entries.begin(), s->entries.end(), [&](const StackEntry& e) { return e.panel == panel; });
        c.groups.push_back(DockGroup{{panel}, 0, !it->open, it->height});
        s->entries.erase(it);
        return c;
      }
      if (!n->tabs() && !n->stack()) return std::unexpected(DockError::NotFound);
      if (f && path_of(*loc).empty()) {  // the window's whole tree: the window goes with it
        // `w` refers into the list of windows, which the detach below changes, so its fields are
        // copied first. With the id and rect in the content, `insert_at_target` can float it again
        // as the same window.
        const DockWindow& w = model.floating[f->window];
        c.window_id = w.id;
        c.rect = w.rect;
        c.native = w.native;
        c.minimized = w.minimized;
      }
      auto detached = detach_node(model, f != nullptr, f ? f->window : 0, path_of(*loc));
      if (!detached) return std::unexpected(DockError::NotFound);
      if (auto* t = detached->tabs()) {
        c.groups.push_back(DockGroup{t->panels, t->active, false, std::nullopt});
      } else {
        // A stack that gets this far holds just the one entry, since larger ones returned above.
        const StackEntry& e = detached->stack()->entries.front();
        c.groups.push_back(DockGroup{{e.panel}, 0, !e.open, e.height});
      }
      return c;
    }
    case ContainerKind::Column: {
      auto* d = loc ? std::get_if<location::Docked>(&*loc) : nullptr;
      if (!d) return std::unexpected(DockError::WrongKind);
      DockColumn* column = docked_column_of(model, *loc);
      if (!column) return std::unexpected(DockError::NotFound);
      DockContent c;
      // The fields are read out before `remove_column`, after which `column` dangles. That call
      // also detaches the dock if this was its last column.
      c.groups = std::move(column->groups);
      c.width = column->width;
      c.iconic_width = column->iconic_width;
      c.iconic = column->iconic;
      remove_column(model, d->path, d->column);
      return c;
    }
    case ContainerKind::Window: {
      auto* f = loc ? std::get_if<location::Floating>(&*loc) : nullptr;
      if (!f) return std::unexpected(DockError::WrongKind);
      if (f->window >= model.floating.size()) return std::unexpected(DockError::NotFound);
      DockWindow w = std::move(model.floating[f->window]);
      // Later windows move down by one, so window indices held from before are out of date. `f`
      // points into the local location and not into the model, so it stays valid.
      model.floating.erase(model.floating.begin() + static_cast<std::ptrdiff_t>(f->window));
      DockContent c;
      c.window_id = w.id;
      // The leaves point into `w.root`, so the groups must be collected before the tree is moved
      // out. The content then carries both forms: floating and splitting use the tree with its
      // splits, docks and tabs use the groups.
      for (const auto& [leaf, path] : tree_leaves(w.root)) leaf_groups(*leaf, c.groups);
      c.width = w.rect.width;
      c.tree = std::move(w.root);
      c.rect = w.rect;
      c.native = w.native;
      c.minimized = w.minimized;
      return c;
    }
  }
  return std::unexpected(DockError::NotFound);
}

// Puts the panels into the tabs, docked group or stack that holds the anchor; no index means at
// the end. `Missing` means the location no longer resolves to such a container.
DockError insert_into_container(DockModel& model, const PanelLocation& anchor, std::optional<std::size_t> index,
                                DockContent content) {
  auto panels = content_panels(content);
  const std::size_t offset = content_active(content);
  auto into_tabs = [&](std::vector<Panel>& list, std::size_t& active) {
    // The position is clamped here as well as in `insert_at`, because the active index is worked
    // out from it. Content {x, y} with y active, put at 1 into {a, b, c}, gives {a, x, y, b, c}
    // and active 1 + 1 = 2, which is y.
    const std::size_t at = std::min(index.value_or(list.size()), list.size());
    insert_at(list, at, std::move(panels));
    active = at + offset;
  };
  if (std::holds_alternative<location::Docked>(anchor)) {
    DockGroup* g = dock_group_at(model, anchor);
    if (!g) return DockError::Missing;
    into_tabs(g->panels, g->active);
    return DockError::None;
  }
  DockNode* tree = location_tree(model, anchor);
  DockNode* n = tree ? node_at(*tree, path_of(anchor)) : nullptr;
  if (n && n->tabs()) {
    into_tabs(n->tabs()->panels, n->tabs()->active);
    return DockError::None;
  }
  if (n && n->stack()) {
    std::vector<StackEntry> entries;
    // Entries enter the stack open and without a height, whatever the group they came from had.
    for (Panel p : panels) entries.push_back(StackEntry{p, true, std::nullopt});
    insert_at(n->stack()->entries, index, std::move(entries));
    return DockError::None;
  }
  return DockError::Missing;
}

// Replaces the node at `path` by an even split of it and the new node. Afterwards `path` names the
// split, and the old node lies one step deeper.
bool split_leaf(DockNode& tree, const NodePath& path, DockNode new_node, DockZone zone) {
  DockNode* n = node_at(tree, path);
  if (!n) return false;
  // The old node is moved out first, since the split that takes its slot has to own it.
  DockNode old = std::move(*n);
  const SplitSize half{SizeKind::Ratio, 0.5f};
  *n = new_part_first(zone) ? make_split(axis_of(zone), half, std::move(new_node), std::move(old))
                            : make_split(axis_of(zone), half, std::move(old), std::move(new_node));
  return true;
}

// Splits the anchor's leaf like `split_leaf`, but with a given size, and sets the enclosing split
// of the same axis to `outer`. Returns false for Center, when no split of the axis encloses the
// anchor, and when a child of the found split is a dock.
bool split_leaf_sized(DockNode& tree, const NodePath& path, DockNode new_node, DockZone zone, SplitSize size,
                      SplitSize outer) {
  if (zone == DockZone::Center) return false;
  // The child index the anchor should have in the enclosing split. When the new part goes second,
  // k is 0: an anchor in the first child has the second child beyond it, on the side where the new
  // part goes.
  const std::uint8_t k = new_part_first(zone) ? 1 : 0;
  const SplitAxis axis = axis_of(zone);
  // The enclosing split whose other child borders the anchor's region on the zone's side;
  // failing that, the nearest split of the axis the anchor lies on the other side of.
  auto find = [&](bool want_k) -> std::optional<std::size_t> {
    // Walks from the innermost split outwards. The first i steps of the path name a split and step
    // i says which child leads to the anchor: for path {1, 0} it tests the node at {1} with step
    // 0, then the root with step 1. An empty path finds nothing.
    for (std::size_t i = path.size(); i-- > 0;) {
      const DockNode* parent = node_at(tree, NodePath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i)));
      const node::Split* s = parent ? parent->split() : nullptr;
      if (s && s->axis == axis && ((path[i] == k) == want_k)) return i;
    }
    return std::nullopt;
  };
  auto step = find(true);
  if (!step) step = find(false);
  if (!step) return false;
  DockNode* parent = node_at(tree, NodePath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(*step)));
  node::Split* s = parent->split();
  // Tested before the first change, so a split that gives a dock its size is left as it was.
  if (s->first->is_dock() || s->second->is_dock()) return false;
  s->size = outer;
  if (!split_leaf(tree, path, std::move(new_node), zone)) return false;
  // `split_leaf` has put the new split at `path`, so the same path now reaches it and its even
  // ratio can be replaced.
  node_at(tree, path)->split()->size = size;
  return true;
}

// Adds one entry to the first leaf that holds the anchor. As a tab it goes before `before`, or to
// the end if that is not given or not in this leaf; otherwise it goes right after the anchor.
// Returns false when no tabs or stack in the tree hold the anchor.
bool insert_into_leaf(DockNode& tree, StackEntry entry, Panel anchor, bool tab_placement, std::optional<Panel> before) {
  bool done = false;
  // Works on tabs and stacks alike: `key` reads the panel of an item, and `active_or_null` is told
  // the final position, which tabs use to activate the new panel and stacks ignore.
  auto place = [&](auto& list, auto key, auto item, auto active_or_null) {
    std::size_t at = list.size();
    if (tab_placement) {
      if (before)
        for (std::size_t i = 0; i < list.size(); ++i)
          if (key(list[i]) == *before) {
            at = i;
            break;
          }
    } else {
      for (std::size_t i = 0; i < list.size(); ++i)
        if (key(list[i]) == anchor) {
          at = i + 1;
          break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    active_or_null(at);
  };
  std::vector<DockNode*> stack{&tree};
  while (!stack.empty() && !done) {
    DockNode* n = stack.back();
    stack.pop_back();
    if (auto* s = n->split()) {
      // The second child is pushed first so that the first is popped first, which visits the
      // leaves in tree order.
      stack.push_back(s->second.get());
      stack.push_back(s->first.get());
    } else if (auto* t = n->tabs(); t && std::find(t->panels.begin(), t->panels.end(), anchor) != t->panels.end()) {
      place(t->panels, [](Panel p) { return p; }, entry.panel, [&](std::size_t at) { t->active = at; });
      done = true;
    } else if (auto* st = n->stack(); st && std::any_of(st->entries.begin(), st->entries.end(),
                                                           [&](const StackEntry& e) { return e.panel == anchor; })) {
      place(st->entries, [](const StackEntry& e) { return e.panel; }, entry, [](std::size_t) {});
      done = true;
    }
  }
  return done;
}

// Finds the area that an edge placement splits, walking down from the root past the docks. With a
// dock beside a split of canvas and a second dock, the steps are 1 and then 0, so the path {1, 0}
// leads to the canvas. `test` marks panels that can draw the walk further in. An empty path means
// the whole tree, or no tree at all.
NodePath main_area_path(const DockModel& model, DockZone zone, const PanelTest& test) {
  NodePath path;
  if (!model.root) return path;
  const DockNode* n = &*model.root;
  auto marked = [&](const DockNode& t) {
    const auto panels = tree_panels(t);
    return std::any_of(panels.begin(), panels.end(), [&](Panel p) { return test(p); });
  };
  while (n->is_split() && path.size() <= MAX_DEPTH) {
    const auto& s = *n->split();
    int go = -1;
    if (s.axis == SplitAxis::Horizontal) {
      // A dock is passed by stepping into its sibling. Between two parts that are not docks, the
      // walk goes on only if just one of them holds marked panels; with both or neither it stops,
      // and the new part spans the two.
      if (s.first->is_dock())
        go = 1;
      else if (s.second->is_dock())
        go = 0;
      else {
        const bool a = marked(*s.first), b = marked(*s.second);
        go = a && !b ? 0 : b && !a ? 1 : -1;
      }
    } else if (zone == DockZone::Top || zone == DockZone::Bottom) {
      // A vertical split is entered only towards the requested edge, and only if the marked panels
      // lie wholly in that half. With `no_panel` neither half is marked, so the walk ends here.
      const bool a = marked(*s.first), b = marked(*s.second);
      if (zone == DockZone::Top && a && !b) go = 0;
      if (zone == DockZone::Bottom && b && !a) go = 1;
    }
    if (go < 0) break;
    path.push_back(static_cast<std::uint8_t>(go));
    n = go == 0 ? s.first.get() : s.second.get();
  }
  return path;
}

// Tells whether the marked panels change the outcome, by comparing with the walk that marks none.
bool main_area_path_differs(const DockModel& model, DockZone zone, const PanelTest& test) {
  return main_area_path(model, zone, test) != main_area_path(model, zone, no_panel);
}

// Empty content, or content with an empty group, is refused before the model is touched. A new
// dock and a floating window need no anchor; the remaining target is resolved against the model as
// it stands now, so an anchor that was taken out with the content gives `Missing`.
DockError insert_at_target(DockModel& model, DockContent content, const DockTarget& to, const PanelTest& main_area) {
  if (content.groups.empty() ||
      std::any_of(content.groups.begin(), content.groups.end(), [](const DockGroup& g) { return g.panels.empty(); }))
    return DockError::NotFound;

  if (auto* nd = std::get_if<target::NewDock>(&to)) {
    DockColumn column{std::move(content.groups), content.width.value_or(240.0f), content.iconic, content.iconic_width};
    if (model.root) {
      if (auto path = find_dock_path(*model.root, nd->side)) {
        DockNode* n = node_at(*model.root, *path);
        if (!n || !n->dock()) return DockError::Missing;
        // A dock already on that side is filled only while it has no columns. Adding to one that
        // has some is the work of the `Column` placement.
        if (!n->dock()->columns.empty()) return DockError::WrongKind;
        n->dock()->columns.push_back(std::move(column));
        return DockError::None;
      }
    }
    // Read before the column is moved into the dock, because the split needs it as the fixed size
    // of the dock's part.
    const float width = column.width;
    DockNode dock = node::Dock{nd->side, {std::move(column)}};
    // In an empty layout the dock becomes the whole tree. Otherwise it wraps the old root, first
    // for `Start` and second for the other side, and the fixed size goes to the dock's part so
    // that the old root gets the rest.
    if (!model.root)
      model.root = std::move(dock);
    else if (nd->side == ColumnSide::Start)
      model.root = make_split(SplitAxis::Horizontal, {SizeKind::FixedFirst, width}, std::move(dock), std::move(*model.root));
    else
      model.root = make_split(SplitAxis::Horizontal, {SizeKind::FixedSecond, width}, std::move(*model.root), std::move(dock));
    return DockError::None;
  }

  if (auto* fl = std::get_if<target::Float>(&to)) {
    // The target's rect wins, then the one the content came with, then a default: content of width
    // 300 and no rect opens at {48, 48, 300, 320}.
    const DockRect rect = fl->rect ? *fl->rect : content.rect ? *content.rect : DockRect{48, 48, content.width.value_or(260.0f), 320};
    if (!valid_rect(rect)) return DockError::BadValue;
    // A window taken whole keeps its own splits; other content gets a tree built from its groups
    // and their heights.
    std::optional<DockNode> tree = content.tree ? std::move(content.tree) : groups_to_tree(content.groups);
    if (!tree) return DockError::NotFound;
    DockWindow w;
    // A window that was taken whole keeps its id, so it is still the same window after a move;
    // anything else gets a fresh one.
    w.id = content.window_id ? *content.window_id : next_dock_window_id();
    w.root = std::move(*tree);
    w.rect = rect;
    // An explicit rect leaves the native placement of the old window behind.
    if (!fl->rect) w.native = content.native;
    w.minimized = content.minimized;
    model.floating.push_back(std::move(w));
    return DockError::None;
  }

  const auto& at = std::get<target::At>(to);
  const auto loc = locate_panel(model, at.anchor);
  if (!loc) return DockError::Missing;
  const bool docked = std::holds_alternative<location::Docked>(*loc);
  const bool floating = std::holds_alternative<location::Floating>(*loc);

  return std::visit(
      base::Overloads{
          [&](const placement::Tab& p) -> DockError {
            if (!p.before) return insert_into_container(model, *loc, std::nullopt, std::move(content));
            const auto before_loc = locate_panel(model, *p.before);
            // Equal locations mean the same container, so `before` has to sit together with the
            // anchor; a panel elsewhere in the layout is refused.
            if (!before_loc || !(*before_loc == *loc)) return DockError::Missing;
            return insert_into_container(model, *loc, position_in_container(model, *loc, *p.before), std::move(content));
          },
          [&](const placement::Split& p) -> DockError {
            if (p.zone == DockZone::Center) {
              // Goes right after the anchor: an anchor at position 1 gives index 2. If the
              // position is unknown the content is appended.
              const auto pos = position_in_container(model, *loc, at.anchor);
              return insert_into_container(model, *loc, pos ? std::optional(*pos + 1) : std::nullopt, std::move(content));
            }
            // Docks hold columns of groups and no splits, so a side zone on a docked anchor is
            // refused; `Group` and `Column` cover those cases.
            if (docked) return DockError::WrongKind;
            DockNode* tree = location_tree(model, *loc);
            if (!tree) return DockError::Missing;
            DockNode n = content.tree ? std::move(*content.tree) : content_tabs(content);
            return split_leaf(*tree, path_of(*loc), std::move(n), p.zone) ? DockError::None : DockError::Missing;
          },
          [&](const placement::SplitSized& p) -> DockError {
            if (docked) return DockError::WrongKind;
            DockNode* tree = location_tree(model, *loc);
            if (!tree) return DockError::Missing;
            DockNode n = content.tree ? std::move(*content.tree) : content_tabs(content);
            return split_leaf_sized(*tree, path_of(*loc), std::move(n), p.zone, p.size, p.outer) ? DockError::None
                                                                                                 : DockError::WrongKind;
          },
          [&](const placement::Group& p) -> DockError {
            // Floating windows have no dock groups here, so the request becomes a split above or
            // below the anchor through a second call. The height of the placement plays no part in
            // it.
            if (floating)
              return insert_at_target(model, std::move(content),
                                      target::At{at.anchor, placement::Split{p.below ? DockZone::Bottom : DockZone::Top}},
                                      main_area);
            if (p.height && !valid_height(*p.height)) return DockError::BadValue;
            // A given height replaces the heights of all inserted groups, so two groups with
            // height 150 get 150 each.
            if (p.height)
              for (auto& g : content.groups) g.height = p.height;
            if (!docked) return DockError::WrongKind;
            DockColumn* column = docked_column_of(model, *loc);
            if (!column) return DockError::Missing;
            // With the anchor in group 1, below inserts at 2 and above at 1, which pushes the
            // anchor's group down.
            const std::size_t index = std::get<location::Docked>(*loc).group + (p.below ? 1 : 0);
            insert_at(column->groups, index, std::move(content.groups));
            return DockError::None;
          },
          [&](const placement::Column& p) -> DockError {
            if (!docked) return DockError::WrongKind;
            const auto& d = std::get<location::Docked>(*loc);
            DockNode* n = model.root ? node_at(*model.root, d.path) : nullptr;
            node::Dock* dock = n ? n->dock() : nullptr;
            if (!dock) return DockError::Missing;
            // The content's own width comes first, then that of the anchor's column, and 240 if
            // neither is there.
            const float width = content.width ? *content.width
                                : d.column < dock->columns.size() ? dock->columns[d.column].width
                                                                  : 240.0f;
            std::vector<DockColumn> one;
            one.push_back(DockColumn{std::move(content.groups), width, content.iconic, content.iconic_width});
            insert_at(dock->columns, d.column + (p.after ? 1 : 0), std::move(one));
            return DockError::None;
          },
          [&](const placement::Edge& p) -> DockError {
            if (p.zone == DockZone::Center || floating) return DockError::WrongKind;
            // The caller's test counts only if the anchor is itself marked; for other anchors the
            // walk looks at docks alone.
            const NodePath path = main_area_path(model, p.zone, main_area(at.anchor) ? main_area : PanelTest(no_panel));
            DockNode* n = model.root ? node_at(*model.root, path) : nullptr;
            if (!n) return DockError::Missing;
            // The walk can end on a dock, for instance when the root is one. There is then no main
            // area to split.
            if (n->is_dock()) return DockError::WrongKind;
            DockNode old = std::move(*n);
            // The new part gets a quarter either way. The ratio belongs to the first child, hence
            // 0.25 when the new part comes first and 0.75 when the old area does.
            const SplitAxis axis = axis_of(p.zone);
            *n = new_part_first(p.zone) ? make_split(axis, {SizeKind::Ratio, 0.25f}, content_tabs(content), std::move(old))
                                        : make_split(axis, {SizeKind::Ratio, 0.75f}, std::move(old), content_tabs(content));
            return DockError::None;
          },
      },
      at.placement);
}

// Places a single panel beside an anchor. The height and open state of `entry` survive only when
// it lands in a stack; the other ways use just its panel.
DockError insert_panel_at(DockModel& model, StackEntry entry, Panel anchor, const DockPlacement& placement,
                          const PanelTest& main_area) {
  const auto loc = locate_panel(model, anchor);
  if (!loc) return DockError::Missing;
  // Docked anchors, and placements that concern groups, columns or edges, need the full handling
  // of `insert_at_target`. What is left works directly on the tree that holds the anchor.
  const bool as_content = std::holds_alternative<location::Docked>(*loc) ||
                          std::holds_alternative<placement::Group>(placement) ||
                          std::holds_alternative<placement::Column>(placement) ||
                          std::holds_alternative<placement::Edge>(placement);
  if (as_content)
    return insert_at_target(model, content_for_group(lone_group(entry.panel)), target::At{anchor, placement}, main_area);
  DockNode* tree = location_tree(model, *loc);
  if (!tree) return DockError::Missing;
  if (auto* t = std::get_if<placement::Tab>(&placement))
    return insert_into_leaf(*tree, entry, anchor, true, t->before) ? DockError::None : DockError::Missing;
  if (auto* s = std::get_if<placement::Split>(&placement)) {
    if (s->zone == DockZone::Center)
      return insert_into_leaf(*tree, entry, anchor, false, std::nullopt) ? DockError::None : DockError::Missing;
    return split_leaf(*tree, path_of(*loc), make_tabs({entry.panel}), s->zone) ? DockError::None : DockError::Missing;
  }
  // Tab and Split have returned above, and Group, Column and Edge went out as content, so this
  // `get` finds the one alternative left.
  const auto& ss = std::get<placement::SplitSized>(placement);
  return split_leaf_sized(*tree, path_of(*loc), make_tabs({entry.panel}), ss.zone, ss.size, ss.outer)
             ? DockError::None
             : DockError::WrongKind;
}

}  // namespace quodra::dock
