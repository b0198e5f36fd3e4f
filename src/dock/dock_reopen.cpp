/*
 * Describes where a panel sits relative to one that stays, and puts a closed panel back from such
 * a description. remembered_location uses tree_location for leaves and floating windows and looks
 * at neighbouring groups and columns for docked panels. reopen_panel does the reverse: it checks
 * the model and the numbers, lets place work on a copy, restores the stack state, validates and
 * then replaces the model. remembered_locations ties the two together by recording panels last to
 * first.
 */
#include "dock/dock_reopen.h"

#include <algorithm>
#include <unordered_set>

#include "dock/dock_changes.h"
#include "dock/dock_check.h"
#include "dock/dock_place.h"

namespace quodra::dock {
namespace {

std::optional<std::size_t> index_of(const std::vector<Panel>& list, Panel p) {
  auto it = std::find(list.begin(), list.end(), p);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

/// Anchor and tab placement from the panels of the panel's own container.
DockLocation beside_in_list(const std::vector<Panel>& list, std::size_t i) {
  DockLocation loc;
  // For the list A, B, C, index 1 gives anchor A and a tab before C; index 2 gives anchor A and no
  // `before`, which means the end. A list holding the panel alone leaves the anchor empty, and
  // tree_location takes that as the sign to look at the enclosing split.
  for (Panel p : list)
    if (p != list[i]) {
      loc.anchor = p;
      break;
    }
  loc.placement = placement::Tab{i + 1 < list.size() ? std::optional(list[i + 1]) : std::nullopt};
  return loc;
}

// Must stay the inverse of the axis and `first` derivation in place, or a panel would come back on
// the other side of its sibling.
DockZone zone_for(SplitAxis axis, bool in_first) {
  if (axis == SplitAxis::Horizontal) return in_first ? DockZone::Left : DockZone::Right;
  return in_first ? DockZone::Top : DockZone::Bottom;
}

/// The first node, the node itself before its children, whose panels are exactly `set`.
DockNode* node_with_panels(DockNode& tree, const std::vector<Panel>& set) {
  // The comparison includes order, so a subtree with the same panels rearranged does not match.
  // The second child is pushed first so that the first one is visited first.
  std::vector<DockNode*> stack{&tree};
  std::size_t visited = 0;
  while (!stack.empty() && visited++ < MAX_NODES) {
    DockNode* n = stack.back();
    stack.pop_back();
    if (tree_panels(*n) == set) return n;
    if (auto* s = n->split()) {
      stack.push_back(s->second.get());
      stack.push_back(s->first.get());
    }
  }
  return nullptr;
}

/// The first split with a child that is a tab group of the panel alone.
node::Split* split_beside_lone(DockNode& tree, Panel panel) {
  // Lets place find the split that a fresh OpenAt has just made. A one-entry stack does not count
  // as lone here, so this has to run before lone_tabs_to_stack.
  std::vector<DockNode*> stack{&tree};
  std::size_t visited = 0;
  auto lone = [&](const DockNode& n) { return n.tabs() && n.tabs()->panels == std::vector<Panel>{panel}; };
  while (!stack.empty() && visited++ < MAX_NODES) {
    DockNode* n = stack.back();
    stack.pop_back();
    if (auto* s = n->split()) {
      if (lone(*s->first) || lone(*s->second)) return s;
      stack.push_back(s->second.get());
      stack.push_back(s->first.get());
    }
  }
  return nullptr;
}

// The main tree comes before the floating windows, so callbacks that keep their first match prefer
// it.
template <class Fn>
void for_each_tree(DockModel& m, Fn&& fn) {
  if (m.root) fn(*m.root);
  for (auto& w : m.floating) fn(w.root);
}

/// Turns each tab group holding only the panel into a one-entry stack.
void lone_tabs_to_stack(DockNode& tree, Panel panel) {
  std::vector<DockNode*> stack{&tree};
  while (!stack.empty()) {
    DockNode* n = stack.back();
    stack.pop_back();
    if (auto* s = n->split()) {
      stack.push_back(s->second.get());
      stack.push_back(s->first.get());
    } else if (n->tabs() && n->tabs()->panels == std::vector<Panel>{panel}) {
      *n = node::Stack{{StackEntry{panel, true, std::nullopt}}};
    }
  }
}

// Absent values pass. Anchor, sibling and placement are left to place, which needs the model to
// judge them.
bool numbers_valid(const DockLocation& w) {
  if (w.size && !valid_split_size(*w.size)) return false;
  if (w.stack && w.stack->height && !valid_height(*w.stack->height)) return false;
  if (w.group) {
    if (w.group->height && !valid_height(*w.group->height)) return false;
    if (w.group->column) {
      if (!valid_width(w.group->column->width)) return false;
      if (w.group->column->iconic_width && !valid_width(*w.group->column->iconic_width)) return false;
    }
  }
  return !w.floating || valid_rect(*w.floating);
}

/// Steps that place the panel in the copy; the stack and the final check follow.
DockError place(DockModel& m, Panel panel, const DockLocation& w) {
  const bool group_or_column = std::holds_alternative<placement::Group>(w.placement) ||
                               std::holds_alternative<placement::Column>(w.placement);
  bool anchor_floating = false;
  if (w.anchor) {
    std::size_t cursor = 0;
    anchor_floating = next_window_with_panel(m.floating, cursor, *w.anchor) != nullptr;
  }
  // With its anchor still in a floating window, the panel rejoins that window further down. If the
  // anchor is gone or now sits in the main tree, a new window opens at the recorded rectangle
  // instead.
  if (w.floating && !anchor_floating)
    return insert_at_target(m, content_for_panel(panel, w.group), target::Float{*w.floating}, no_panel);

  if (w.anchor && group_or_column) {
    if (!dock_contains_panel(m, *w.anchor)) return DockError::Missing;
    return insert_at_target(m, content_for_panel(panel, w.group), target::At{*w.anchor, w.placement}, no_panel);
  }

  if (!w.anchor) {
    if (w.group && w.group->column) {
      const ColumnLocation& col = *w.group->column;
      const auto path = m.root ? find_dock_path(*m.root, col.side) : std::nullopt;
      // The side has no dock any more, so one is created for the remembered column.
      if (!path) return insert_at_target(m, content_for_panel(panel, w.group), target::NewDock{col.side}, no_panel);
      DockNode* n = node_at(*m.root, *path);
      if (!n || !n->dock()) return DockError::Missing;
      DockContent c = content_for_panel(panel, w.group);
      auto& columns = n->dock()->columns;
      // The remembered column becomes the first of the existing dock, with its own width and
      // iconic state; the columns already there move one place back.
      columns.insert(columns.begin(), DockColumn{std::move(c.groups), col.width, col.iconic, col.iconic_width});
      return DockError::None;
    }
    // A record without anchor or column says nothing about a position, so it is enough only when
    // there is no main tree yet.
    if (m.root) return DockError::Missing;
    m.root = make_tabs({panel});
    return DockError::None;
  }

  const Panel anchor = *w.anchor;
  if (!dock_contains_panel(m, anchor)) return DockError::Missing;
  DockPlacement placement = w.placement;
  // The whole former sibling is split again, not just the anchor's leaf. If its panels no longer
  // form one subtree, control falls through to OpenAt beside the anchor.
  if (auto* s = std::get_if<placement::Split>(&placement); s && s->zone != DockZone::Center && !w.sibling.empty()) {
    if (w.sibling.size() > MAX_PANELS) return DockError::LimitExceeded;
    std::unordered_set<Panel> distinct(w.sibling.begin(), w.sibling.end());
    if (distinct.size() != w.sibling.size() || !distinct.contains(anchor)) return DockError::WrongKind;
    DockNode* target = nullptr;
    for_each_tree(m, [&](DockNode& t) {
      if (!target) target = node_with_panels(t, w.sibling);
    });
    if (target) {
      const SplitAxis axis =
          s->zone == DockZone::Top || s->zone == DockZone::Bottom ? SplitAxis::Vertical : SplitAxis::Horizontal;
      const bool first = s->zone == DockZone::Left || s->zone == DockZone::Top;
      const SplitSize size = w.size.value_or(SplitSize{SizeKind::Ratio, 0.5f});
      // The sibling is moved out and the new split written into the same node, so the parent needs
      // no update. Zone Left with FixedFirst 120 makes the panel the first child, 120 wide.
      DockNode old = std::move(*target);
      *target = first ? make_split(axis, size, make_tabs({panel}), std::move(old))
                      : make_split(axis, size, std::move(old), make_tabs({panel}));
      return DockError::None;
    }
  }
  // The panel it stood before may have moved to another container since; the tab then goes in
  // without a `before`.
  if (auto* t = std::get_if<placement::Tab>(&placement); t && t->before && !same_container(m, *t->before, anchor))
    placement = placement::Tab{};
  if (auto e = apply_change(m, change::OpenAt{panel, anchor, placement}, no_panel); e != DockError::None) return e;
  // OpenAt carries no size, so the recorded one is written afterwards. If the panel joined other
  // tabs, no split matches and the size goes unused.
  if (w.size) {
    node::Split* s = nullptr;
    for_each_tree(m, [&](DockNode& t) {
      if (!s) s = split_beside_lone(t, panel);
    });
    if (s) s->size = *w.size;
  }
  return DockError::None;
}

}  // namespace

std::vector<Panel> tree_panel_list(const DockNode& tree) { return tree_panels(tree); }

std::optional<Panel> first_tree_panel(const DockNode& tree) {
  const auto panels = tree_panels(tree);
  if (panels.empty()) return std::nullopt;
  return panels.front();
}

std::optional<DockLocation> tree_location(const DockNode& tree, Panel panel) {
  // A leaf shared with other panels yields an anchor at once. A panel alone in its leaf returns
  // without one, and the recursion fills it in on the way out.
  if (auto* t = tree.tabs()) {
    const auto i = index_of(t->panels, panel);
    if (!i) return std::nullopt;
    return beside_in_list(t->panels, *i);
  }
  if (auto* st = tree.stack()) {
    std::vector<Panel> list;
    for (const auto& e : st->entries) list.push_back(e.panel);
    const auto i = index_of(list, panel);
    if (!i) return std::nullopt;
    DockLocation loc = beside_in_list(list, *i);
    loc.stack = StackLocation{st->entries[*i].open, st->entries[*i].height};
    return loc;
  }
  auto* s = tree.split();
  if (!s) return std::nullopt;
  bool in_first = true;
  auto found = tree_location(*s->first, panel);
  if (!found) {
    in_first = false;
    found = tree_location(*s->second, panel);
  }
  // Once an anchor is set, outer splits pass the result through unchanged, so the innermost split
  // whose sibling has panels decides. A sibling without panels leaves the search to the next split
  // out.
  if (!found || found->anchor) return found;
  const DockNode& sibling = in_first ? *s->second : *s->first;
  if (auto anchor = first_tree_panel(sibling)) {
    found->anchor = anchor;
    found->placement = placement::Split{zone_for(s->axis, in_first)};
    found->size = s->size;
    found->sibling = tree_panel_list(sibling);
  }
  return found;
}

std::expected<DockLocation, DockError> remembered_location(const DockModel& model, Panel panel) {
  if (auto e = validate_dock_model(model); e != DockError::None) return std::unexpected(e);
  const auto loc = locate_panel(model, panel);
  if (!loc) return std::unexpected(DockError::NotFound);
  if (std::holds_alternative<location::Leaf>(*loc)) {
    auto r = model.root ? tree_location(*model.root, panel) : std::nullopt;
    if (!r) return std::unexpected(DockError::NotFound);
    return *r;
  }
  // A panel alone in its window gets no anchor, only the rectangle, which is what makes place open
  // a new window for it.
  if (auto* f = std::get_if<location::Floating>(&*loc)) {
    if (f->window >= model.floating.size()) return std::unexpected(DockError::NotFound);
    auto r = tree_location(model.floating[f->window].root, panel);
    if (!r) return std::unexpected(DockError::NotFound);
    r->floating = model.floating[f->window].rect;
    return *r;
  }
  const auto& d = std::get<location::Docked>(*loc);
  const DockNode* n = model.root ? node_at(*model.root, d.path) : nullptr;
  const node::Dock* dock = n ? n->dock() : nullptr;
  const DockColumn* column = docked_column_of(model, *loc);
  if (!dock || !column || d.group >= column->groups.size()) return std::unexpected(DockError::NotFound);
  const DockGroup& group = column->groups[d.group];
  const auto i = index_of(group.panels, panel);
  if (!i) return std::unexpected(DockError::NotFound);

  DockLocation out;
  auto first_of_group = [&](std::size_t g) -> std::optional<Panel> {
    if (g >= column->groups.size() || column->groups[g].panels.empty()) return std::nullopt;
    return column->groups[g].panels.front();
  };
  auto first_of_column = [&](std::size_t c) -> std::optional<Panel> {
    if (c >= dock->columns.size() || dock->columns[c].groups.empty() || dock->columns[c].groups[0].panels.empty())
      return std::nullopt;
    return dock->columns[c].groups[0].panels.front();
  };
  // Neighbours are tried from nearest to farthest: the same group, the next group, the previous
  // group and, for a group alone in its column, the next and then the previous column. With groups
  // A, B, C, panel B is recorded above C, and C below B. If nothing is found the anchor stays
  // empty.
  if (std::any_of(group.panels.begin(), group.panels.end(), [&](Panel p) { return p != panel; })) {
    out = beside_in_list(group.panels, *i);
  } else if (auto next = first_of_group(d.group + 1)) {
    out.anchor = next;
    out.placement = placement::Group{false, std::nullopt};
  } else if (auto prev = d.group > 0 ? first_of_group(d.group - 1) : std::nullopt) {
    out.anchor = prev;
    out.placement = placement::Group{true, std::nullopt};
  } else if (column->groups.size() == 1) {
    if (auto nc = first_of_column(d.column + 1)) {
      out.anchor = nc;
      out.placement = placement::Column{false};
    } else if (auto pc = d.column > 0 ? first_of_column(d.column - 1) : std::nullopt) {
      out.anchor = pc;
      out.placement = placement::Column{true};
    }
  }
  // Recorded even when there is an anchor, since it carries the height and minimized flag. Without
  // an anchor, place relies on the side and width kept here.
  out.group = GroupLocation{group.minimized, group.height,
                            ColumnLocation{dock->side, column->width, column->iconic, column->iconic_width}};
  return out;
}

std::vector<std::pair<Panel, DockLocation>> remembered_locations(const DockModel& model, const std::vector<Panel>& panels) {
  std::vector<std::pair<Panel, DockLocation>> out;
  if (panels.size() == 1) {
    if (auto r = remembered_location(model, panels[0])) out.emplace_back(panels[0], std::move(*r));
    return out;
  }
  DockModel copy = copy_model(model);
  // For {layers, properties} sharing a tab group, properties is recorded against layers and taken
  // out, and then layers is recorded against what remains. Reopening layers first therefore brings
  // back the anchor properties needs.
  for (std::size_t i = panels.size(); i-- > 0;) {
    if (auto r = remembered_location(copy, panels[i])) out.emplace_back(panels[i], std::move(*r));
    take_panel(copy, panels[i]);
  }
  // Entries were collected from the last panel to the first; this restores the caller's order,
  // which is the order to reopen in.
  std::reverse(out.begin(), out.end());
  return out;
}

DockError reopen_panel(DockModel& model, Panel panel, const DockLocation& where) {
  if (auto e = validate_dock_model(model); e != DockError::None) return e;
  if (dock_contains_panel(model, panel)) return DockError::PanelTwice;
  if (!numbers_valid(where)) return DockError::BadValue;
  DockModel copy = copy_model(model);
  if (auto e = place(copy, panel, where); e != DockError::None) return e;
  // place builds tab groups, so a panel standing alone is turned into a stack before its open flag
  // and height are set. A panel that joined an existing stack just gets its entry updated; among
  // other tabs it has no entry and the state is dropped.
  if (where.stack) {
    for_each_tree(copy, [&](DockNode& t) { lone_tabs_to_stack(t, panel); });
    StackEntry* entry = nullptr;
    for_each_tree(copy, [&](DockNode& t) {
      if (!entry) entry = stack_entry_of(t, panel);
    });
    if (entry) {
      entry->open = where.stack->open;
      entry->height = where.stack->height;
    }
  }
  // The edits in place are made directly on the nodes, so the result is validated as a whole; on
  // an error the caller's model is still untouched.
  if (auto e = validate_dock_model(copy); e != DockError::None) return e;
  model = std::move(copy);
  return DockError::None;
}

}  // namespace quodra::dock
