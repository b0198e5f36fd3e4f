/*
 * Applies a single layout change to a DockModel in two layers. The inner one, apply_change, picks
 * a handler by the variant's type and edits the model in place, often by taking a panel or a whole
 * container out of its tree and inserting it at a target. The outer one, apply_dock_change, first
 * works on the untouched model: it validates it, gives an Open without an anchor a concrete place,
 * tests that the needed container exists and lists the affected panels. It then runs the inner
 * layer on a copy, validates the result and moves it over the model.
 */
#include "dock/dock_changes.h"

#include <algorithm>

#include "base/overloads.h"
#include "dock/dock_check.h"
#include "dock/dock_place.h"

namespace quodra::dock {
namespace {

// The cursor starts at 0, so each call searches from the front of model.floating. The result
// points into that vector and must not be used once windows are added or removed.
DockWindow* first_window_with(DockModel& model, Panel panel) {
  std::size_t cursor = 0;
  return next_window_with_panel(model.floating, cursor, panel);
}

/// The panel's stack entry: main tree first, then the windows in order.
StackEntry* model_stack_entry(DockModel& model, Panel panel) {
  if (model.root)
    if (auto* e = stack_entry_of(*model.root, panel)) return e;
  for (auto& w : model.floating)
    if (auto* e = stack_entry_of(w.root, panel)) return e;
  return nullptr;
}

// The checks come first because take_panel already changes the model: a refusal before it leaves
// the model alone, while a failed insert after it leaves the panel taken out. The anchor has to
// outlive the removal, so a panel cannot be its own anchor.
DockError move(DockModel& model, Panel panel, Panel anchor, const DockPlacement& placement, const PanelTest& main_area) {
  if (panel == anchor) return DockError::WrongKind;
  if (!dock_contains_panel(model, anchor)) return DockError::Missing;
  if (auto* t = std::get_if<placement::Tab>(&placement); t && t->before) {
    // Going before itself is already met when the panel shares the anchor's container: in the tabs
    // canvas, layers, moving layers before layers at canvas succeeds and changes nothing. From
    // another container the named tab would be gone after the take.
    if (*t->before == panel) return same_container(model, panel, anchor) ? DockError::None : DockError::WrongKind;
    if (!same_container(model, *t->before, anchor)) return DockError::Missing;
  }
  auto entry = take_panel(model, panel);
  if (!entry) return DockError::NotFound;
  return insert_panel_at(model, *entry, anchor, placement, main_area);
}

DockError move_container(DockModel& model, Panel panel, ContainerKind kind, const DockTarget& to,
                         const PanelTest& main_area) {
  if (auto* at = std::get_if<target::At>(&to)) {
    auto panels = container_panels(model, panel, kind);
    if (!panels) return panels.error();
    // An anchor inside the moved container would leave along with it, so the call counts as done.
    // With canvas and layers in one group, moving that group to canvas returns None.
    if (std::find(panels->begin(), panels->end(), at->anchor) != panels->end()) return DockError::None;
  }
  auto content = take_content(model, panel, kind);
  if (!content) return content.error();
  return insert_at_target(model, std::move(*content), to, main_area);
}

}  // namespace

// There is no generic fallback handler, so a new kind of change does not compile until one is
// added here. Handlers that test a value themselves do so before they write.
DockError apply_change(DockModel& model, const DockChange& dc, const PanelTest& main_area) {
  using namespace change;
  return std::visit(
      base::Overloads{
          [&](const Move& c) { return move(model, c.panel, c.anchor, c.placement, main_area); },
          [&](const change::Float& c) {
            if (!valid_rect(c.rect)) return DockError::BadValue;
            std::optional<std::uint64_t> reuse;
            // Decided before the take, since removing a window's last panel can remove the window
            // and leave w dangling. A window holding just layers hands its id on; one holding
            // layers and assistant keeps its id, and the floated panel gets a new one.
            if (DockWindow* w = first_window_with(model, c.panel); w && tree_panels(w->root).size() == 1) reuse = w->id;
            if (!take_panel(model, c.panel)) return DockError::NotFound;
            DockWindow w = new_floating_window({c.panel}, c.rect);
            // Apart from the id, nothing of the old window is carried over, so its native rect,
            // minimized flag and monitor are lost.
            if (reuse) w.id = *reuse;
            model.floating.push_back(std::move(w));
            return DockError::None;
          },
          [&](const Close& c) { return take_panel(model, c.panel) ? DockError::None : DockError::NotFound; },
          [&](const Activate& c) {
            const auto loc = locate_panel(model, c.panel);
            if (!loc) return DockError::NotFound;
            if (std::holds_alternative<location::Docked>(*loc)) {
              DockGroup* g = dock_group_at(model, *loc);
              // A null group yields a value-initialized iterator that must not be compared, hence
              // the null test comes first in the condition below.
              auto it = g ? std::find(g->panels.begin(), g->panels.end(), c.panel) : std::vector<Panel>::iterator{};
              if (!g || it == g->panels.end()) return DockError::NotFound;
              g->active = static_cast<std::size_t>(it - g->panels.begin());
              // A minimized group would keep the newly active tab hidden.
              g->minimized = false;
              return DockError::None;
            }
            if (auto* f = std::get_if<location::Floating>(&*loc)) model.floating[f->window].minimized = false;
            if (model.root && activate_in_tree(*model.root, c.panel)) return DockError::None;
            for (auto& w : model.floating)
              if (activate_in_tree(w.root, c.panel)) return DockError::None;
            return DockError::NotFound;
          },
          [&](const Open& c) {
            if (dock_contains_panel(model, c.panel)) return apply_change(model, Activate{c.panel}, main_area);
            if (!c.anchor) {
              // apply_dock_change replaces an anchorless Open when a main tree exists, so this
              // refusal is for direct callers of apply_change.
              if (model.root) return DockError::Missing;
              model.root = make_tabs({c.panel});
              return DockError::None;
            }
            return insert_panel_at(model, StackEntry{c.panel}, *c.anchor, placement::Tab{}, main_area);
          },
          [&](const OpenAt& c) {
            // An open panel is moved instead, under the checks of move, so it does not end up in
            // the model twice.
            if (dock_contains_panel(model, c.panel)) return move(model, c.panel, c.anchor, c.placement, main_area);
            if (auto* t = std::get_if<placement::Tab>(&c.placement); t && t->before)
              if (!same_container(model, *t->before, c.anchor)) return DockError::Missing;
            return insert_panel_at(model, StackEntry{c.panel}, c.anchor, c.placement, main_area);
          },
          [&](const MoveFloating& c) {
            if (!valid_rect(c.rect)) return DockError::BadValue;
            DockWindow* w = first_window_with(model, c.panel);
            if (!w) return DockError::NotFound;
            w->rect = c.rect;
            return DockError::None;
          },
          [&](const ResizeSplit& c) {
            // Length is tested before the size, and the size before the node, so a path of 64
            // steps with ratio 5 reports LimitExceeded, not BadValue.
            if (c.path.size() >= MAX_DEPTH) return DockError::LimitExceeded;
            if (!valid_split_size(c.size)) return DockError::BadValue;
            DockNode* n = model.root ? node_at(*model.root, c.path) : nullptr;
            if (!n || !n->split()) return DockError::Missing;
            n->split()->size = c.size;
            return DockError::None;
          },
          [&](const ResizeWindowSplit& c) {
            if (c.path.size() >= MAX_DEPTH) return DockError::LimitExceeded;
            if (!valid_split_size(c.size)) return DockError::BadValue;
            DockWindow* w = first_window_with(model, c.panel);
            if (!w) return DockError::NotFound;
            DockNode* n = node_at(w->root, c.path);
            if (!n || !n->split()) return DockError::Missing;
            n->split()->size = c.size;
            return DockError::None;
          },
          [&](const SetStackOpen& c) {
            StackEntry* e = model_stack_entry(model, c.panel);
            if (!e) return DockError::NotFound;
            e->open = c.open;
            return DockError::None;
          },
          [&](const ResizeStack& c) {
            // An absent height is accepted and stored as absent, which clears an earlier one.
            if (c.height && !valid_height(*c.height)) return DockError::BadValue;
            StackEntry* e = model_stack_entry(model, c.panel);
            if (!e) return DockError::NotFound;
            e->height = c.height;
            return DockError::None;
          },
          [&](const MoveGroup& c) { return move_container(model, c.panel, ContainerKind::Group, c.to, main_area); },
          [&](const MoveColumn& c) { return move_container(model, c.panel, ContainerKind::Column, c.to, main_area); },
          [&](const MoveWindow& c) { return move_container(model, c.panel, ContainerKind::Window, c.to, main_area); },
          [&](const CloseGroup& c) {
            // The taken content is dropped at the end of this handler, and that is the whole of
            // closing.
            auto content = take_content(model, c.panel, ContainerKind::Group);
            return content ? DockError::None : content.error();
          },
          [&](const CloseWindow& c) {
            auto content = take_content(model, c.panel, ContainerKind::Window);
            return content ? DockError::None : content.error();
          },
          [&](const CloseOthers& c) {
            // The list is collected before the first removal, and c.panel is skipped, so the group
            // keeps a member throughout.
            auto panels = container_panels(model, c.panel, ContainerKind::Group);
            if (!panels) return panels.error();
            for (Panel p : *panels)
              if (p != c.panel && !take_panel(model, p)) return DockError::NotFound;
            return DockError::None;
          },
          [&](const SetMinimized& c) {
            const auto loc = locate_panel(model, c.panel);
            if (!loc) return DockError::NotFound;
            // The flag lands on a different object by location: the group in a dock, the whole
            // window when floating, otherwise the stack entry, where minimized is stored as not
            // open. A tab of the main tree has no entry and ends in WrongKind.
            if (std::holds_alternative<location::Docked>(*loc)) {
              DockGroup* g = dock_group_at(model, *loc);
              if (!g) return DockError::NotFound;
              g->minimized = c.minimized;
              return DockError::None;
            }
            if (auto* f = std::get_if<location::Floating>(&*loc)) {
              model.floating[f->window].minimized = c.minimized;
              return DockError::None;
            }
            StackEntry* e = model_stack_entry(model, c.panel);
            if (!e) return DockError::WrongKind;
            e->open = !c.minimized;
            return DockError::None;
          },
          [&](const SetIconic& c) {
            auto col = panel_column(model, c.panel);
            if (!col) return col.error();
            (*col)->iconic = c.iconic;
            return DockError::None;
          },
          [&](const ResizeColumn& c) {
            if (!valid_width(c.width)) return DockError::BadValue;
            auto col = panel_column(model, c.panel);
            if (!col) return col.error();
            (*col)->width = c.width;
            return DockError::None;
          },
          [&](const ResizeGroup& c) {
            if (c.height && !valid_height(*c.height)) return DockError::BadValue;
            const auto loc = locate_panel(model, c.panel);
            if (!loc) return DockError::NotFound;
            if (std::holds_alternative<location::Docked>(*loc)) {
              DockGroup* g = dock_group_at(model, *loc);
              if (!g) return DockError::NotFound;
              g->height = c.height;
              return DockError::None;
            }
            // The search covers stacks in windows as well as in the main tree; a panel in plain
            // tabs has no height to set.
            StackEntry* e = model_stack_entry(model, c.panel);
            if (!e) return DockError::WrongKind;
            e->height = c.height;
            return DockError::None;
          },
          [&](const ResizeIconic& c) {
            if (c.width && !valid_width(*c.width)) return DockError::BadValue;
            auto col = panel_column(model, c.panel);
            if (!col) return col.error();
            (*col)->iconic_width = c.width;
            return DockError::None;
          },
          [&](const SetNative& c) {
            if (c.rect && !valid_rect(*c.rect)) return DockError::BadValue;
            DockWindow* w = first_window_with(model, c.panel);
            if (!w) return DockError::WrongKind;
            w->native = c.rect;
            // Without a native rect the monitor data is dropped too, though the change does not
            // mention it.
            if (!c.rect) {
              w->monitor.reset();
              w->monitor_size.reset();
            }
            return DockError::None;
          },
          [&](const SetMonitor& c) {
            // Both values are tested before either is stored. Both are then overwritten, so a
            // change that carries just one of them clears the other.
            if (c.monitor && !valid_monitor(*c.monitor)) return DockError::BadValue;
            if (c.monitor_size && !valid_monitor_size(*c.monitor_size)) return DockError::BadValue;
            DockWindow* w = first_window_with(model, c.panel);
            if (!w) return DockError::WrongKind;
            w->monitor = c.monitor;
            w->monitor_size = c.monitor_size;
            return DockError::None;
          },
          [&](const MovePanel& c) {
            if (auto* at = std::get_if<target::At>(&c.to)) return move(model, c.panel, at->anchor, at->placement, main_area);
            if (!take_panel(model, c.panel)) return DockError::NotFound;
            // The panel becomes a fresh group with active index 0, not minimized and without a
            // height, so the state of its old group or stack entry does not travel along.
            return insert_at_target(model, content_for_group(DockGroup{{c.panel}, 0, false, std::nullopt}), c.to,
                                    main_area);
          },
      },
      dc);
}

namespace {

// Where an Open without a place goes: the first visible group of the end dock that can
// take the panel as a tab, else of any dock; else the right edge beside the first docked
// panel that can move, close or join tabs (not beside the canvas, which an edge would
// follow), else beside the first docked panel.
std::expected<DockChange, DockError> open_anchor(const DockModel& model, Panel panel, const CapabilityPolicy& policy) {
  const auto visible_docked = [&](Panel p, bool end_only) {
    const auto loc = locate_panel(model, p);
    auto* d = loc ? std::get_if<location::Docked>(&*loc) : nullptr;
    if (!d) return false;
    const DockNode* n = node_at(*model.root, d->path);
    const DockColumn* c = docked_column_of(model, *loc);
    const DockGroup* g = dock_group_at(model, *loc);
    if (!n || !n->dock() || !c || !g || c->iconic || g->minimized) return false;
    if (!effective_capabilities(policy, p).tabbable) return false;
    if (end_only && n->dock()->side != ColumnSide::End) return false;
    // Under a split root the dock must sit below the root; when the root is no split, the dock
    // must be the root itself, with an empty path.
    return model.root->is_split() ? !d->path.empty() : d->path.empty();
  };
  const std::vector<Panel> panels = dock_panels(model);
  // Two passes, so an end dock wins even when a usable panel of another dock comes earlier in
  // dock_panels. Within a pass the first match decides.
  for (bool end_only : {true, false})
    for (Panel p : panels)
      if (visible_docked(p, end_only)) return change::OpenAt{panel, p, placement::Tab{}};
  const PanelTest capable = capable_panel_filter(CapableFilter::All, effective_capability_query(policy));
  const std::optional<Panel> beside = pick_docked_panel(model, true, capable, no_panel);
  if (!beside) return std::unexpected(DockError::Missing);
  return change::OpenAt{panel, *beside, placement::Edge{DockZone::Right}};
}

}  // namespace

std::expected<std::vector<Panel>, DockError> apply_dock_change(DockModel& model, DockChange dc,
                                                               const CapabilityPolicy& policy) {
  // A model that is already unsound refuses every change, even one that would remove the unsound
  // part.
  if (auto e = validate_dock_model(model); e != DockError::None) return std::unexpected(e);

  if (auto* open = std::get_if<change::Open>(&dc); open && !open->anchor && model.root &&
                                                          !dock_contains_panel(model, open->panel)) {
    auto placed = open_anchor(model, open->panel, policy);
    if (!placed) return std::unexpected(placed.error());
    // This overwrites the variant that open points into, so open must not be read from here on.
    dc = std::move(*placed);
  }

  const auto need = [&](Panel p, ContainerKind k) -> DockError {
    auto r = container_panels(model, p, k);
    return r ? DockError::None : r.error();
  };
  DockError pre = DockError::None;
  // The generic last handler lets the other changes through without a test, so a new change that
  // needs a container has to be added here by hand; nothing fails to compile without it.
  std::visit(base::Overloads{
                 [&](const change::MoveGroup& c) { pre = need(c.panel, ContainerKind::Group); },
                 [&](const change::CloseGroup& c) { pre = need(c.panel, ContainerKind::Group); },
                 [&](const change::CloseOthers& c) { pre = need(c.panel, ContainerKind::Group); },
                 [&](const change::MoveColumn& c) { pre = need(c.panel, ContainerKind::Column); },
                 [&](const change::MoveWindow& c) { pre = need(c.panel, ContainerKind::Window); },
                 [&](const change::CloseWindow& c) { pre = need(c.panel, ContainerKind::Window); },
                 [&](const change::SetNative& c) {
                   if (c.rect) pre = need(c.panel, ContainerKind::Window);
                 },
                 [](const auto&) {},
             },
             dc);
  if (pre != DockError::None) return std::unexpected(pre);

  // Read before the change, as closed panels can no longer be found afterwards, but after the Open
  // was given its place, so it sees the change that is really applied.
  auto affected = panels_affected_by(model, dc);
  if (!affected) return std::unexpected(affected.error());

  DockModel copy = copy_model(model);
  if (auto e = apply_change(copy, dc, pinned_panels(policy)); e != DockError::None) return std::unexpected(e);
  // Steps that succeed one by one can still add up to a layout that the rules forbid.
  if (auto e = validate_dock_model(copy); e != DockError::None) return std::unexpected(e);
  model = std::move(copy);
  return affected;
}

}  // namespace quodra::dock
