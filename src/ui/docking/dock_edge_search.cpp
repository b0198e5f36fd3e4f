/*
 * Turns a running tab drag and the pointer into the change a drop would make and the preview shown
 * meanwhile. The frame asks new_dock_drop first, then frame_edge_target, and goes on to the group
 * targets only when neither takes the pointer. An edge answer becomes a change through
 * edge_drop_change; side_drop_preview serves the later case of a split beside a group. No state is
 * kept here and the caller's model is never altered: changes are tried on a copy, and the frame
 * queues what comes back.
 */
#include "ui/docking/dock_edge_search.h"

#include <algorithm>
#include <cmath>

#include "dock/dock_layout.h"
#include "dock/dock_scope.h"
#include "dock/handle_geometry.h"

namespace quodra::ui {

dock::DockScope drag_scope(const TabDrag& drag) {
  // The column flag is tested first, so it wins if both flags are set.
  return drag.column ? dock::DockScope::ColumnOrWindow : drag.group ? dock::DockScope::Group : dock::DockScope::Panel;
}

std::vector<dock::Panel> dragged_panels(const dock::DockModel& model, const TabDrag& drag) {
  std::vector<dock::Panel> panels = dock::panels_in_scope(model, drag.panel, drag_scope(drag));
  // The list is never empty: when the scope yields nothing, the dragged panel stands for itself.
  if (panels.empty()) panels.push_back(drag.panel);
  return panels;
}

std::optional<DropPreview> side_drop_preview(const dock::DockModel& model, const dock::DockChange& change,
                                             std::span<const dock::Panel> dragged, const dock::ScreenRect& area,
                                             const dock::WindowBodies& bodies, const dock::DockStyle& style,
                                             const dock::PanelHost& host, bool locked, const dock::ScreenRect& strip) {
  // Points into `change`. It stays null for a change that moves nothing, or whose target is not an
  // At, such as a Float or a NewDock, and then there is no preview.
  const dock::DockPlacement* placement = nullptr;
  if (const auto* m = std::get_if<dock::change::Move>(&change)) placement = &m->placement;
  const auto at = [&](const dock::DockTarget& to) {
    const auto* a = std::get_if<dock::target::At>(&to);
    return a ? &a->placement : nullptr;
  };
  if (const auto* g = std::get_if<dock::change::MoveGroup>(&change)) placement = at(g->to);
  if (const auto* k = std::get_if<dock::change::MoveColumn>(&change)) placement = at(k->to);
  if (const auto* w = std::get_if<dock::change::MoveWindow>(&change)) placement = at(w->to);
  if (!placement) return std::nullopt;
  const auto* split = std::get_if<dock::placement::Split>(placement);
  const auto* sized = std::get_if<dock::placement::SplitSized>(placement);
  // A placement that is not a split, such as Tab or Edge, counts as Center here, so the one test
  // below turns it away together with real centre drops.
  const dock::DockZone zone = split ? split->zone : sized ? sized->zone : dock::DockZone::Center;
  if (zone == dock::DockZone::Center) return std::nullopt;
  const auto landing =
      dock::landing_rect_by_trial(dock::LayoutContext{style, host}, model, area, change, dragged,
                                  dock::CapabilityPolicy::from_host(host, locked), bodies);
  DropPreview p;
  // Drawn one point inside the landing place on every side: 100 to 300 shows as 101 to 299.
  if (landing) p.place = dock::ScreenRect{landing->min_x + 1, landing->min_y + 1, landing->max_x - 1, landing->max_y - 1};
  else p.strip = strip;
  return p;
}

dock::EdgeTarget frame_edge_target(const dock::DockModel& model, const dock::DockStyle& style,
                                   const dock::PanelHost& host, bool locked, const dock::ScreenRect& area,
                                   const std::vector<dock::DropRegion>& regions, const TabDrag& drag,
                                   dock::ScreenPoint pointer) {
  const dock::LayoutContext ctx{style, host};
  std::vector<dock::WindowEdgeStrip> strips = dock::window_edge_strips(model);
  // A strip's rectangle is that of the last node on the way from the root down its path. Without a
  // chain the strip keeps the rectangle it came with.
  for (auto& s : strips)
    if (const auto chain = dock::split_chain(ctx, {&*model.root, area}, s.path)) s.rect = chain->back().rect;
  std::vector<dock::FloatingCover> covers;
  for (const dock::DockWindow& w : model.floating) {
    const dock::ScreenRect r{w.rect.x, w.rect.y, w.rect.x + w.rect.width, w.rect.y + w.rect.height};
    // The stored place may reach beyond the area, so the cover is fitted into it; a window without
    // a usable rectangle covers nothing.
    if (dock::usable_rect(r)) covers.push_back({dock::fit_rect_in_bounds(r, area), dock::tree_panels(w.root)});
  }
  const std::vector<dock::Panel> dragged = dragged_panels(model, drag);
  // A group that is a floating window's whole tree moves as the window.
  bool whole_window = false;
  // An empty path means the group is the root of the window's tree, with no split above it. A tab
  // dragged alone leaves the flag false even there.
  if (drag.group)
    if (const auto loc = dock::locate_panel(model, drag.panel))
      if (const auto* f = std::get_if<dock::location::Floating>(&*loc)) whole_window = f->path.empty();
  const dock::CapabilityPolicy policy = dock::CapabilityPolicy::from_host(host, locked);
  const dock::EdgeSearch search{model,   policy, strips, covers, regions, style.edge_sides[2], style.edge_sides[3],
                                dock::WINDOW_EDGE_BAND, style.metrics[2]};
  return dock::window_edge_target(search, ctx, area, dragged, pointer, whole_window);
}

std::optional<dock::DockChange> edge_drop_change(const dock::DockModel& model, const dock::EdgeTarget& target,
                                                 const TabDrag& drag, const dock::PanelHost& host, bool locked) {
  // run_tab_drag ends the drop on any answer but None, so returning nothing here means the panels
  // neither dock nor float.
  if (target.answer != dock::EdgeAnswer::Edge) return std::nullopt;
  const dock::DockChange c = dock::scoped_move_change(
      drag_scope(drag), model, drag.panel, dock::target::At{target.anchor, dock::placement::Edge{target.zone}});
  dock::DockModel copy = model;
  if (!dock::apply_checked_dock_change(copy, c, dock::CapabilityPolicy::from_host(host, locked))) return std::nullopt;
  return c;
}

std::optional<NewDockDrop> new_dock_drop(const dock::DockModel& model, const dock::ScreenRect& area,
                                         const TabDrag& drag, dock::ScreenPoint pointer, const dock::PanelHost& host,
                                         bool locked) {
  // The finite test must come first: both comparisons of the range test below are false for a NaN,
  // which would let it through.
  if (!model.root || !dock::usable_rect(area) || !std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return std::nullopt;
  if (pointer.y < area.min_y || pointer.y > area.max_y) return std::nullopt;
  // A floating window hides the strip beneath it, unless it is the window being dragged.
  const auto loc = dock::locate_panel(model, drag.panel);
  const auto* floating = loc ? std::get_if<dock::location::Floating>(&*loc) : nullptr;
  const bool whole_window = drag.group && floating && floating->path.empty();
  for (std::size_t i = 0; i < model.floating.size(); ++i) {
    const dock::DockRect& w = model.floating[i].rect;
    const dock::ScreenRect r{w.x, w.y, w.x + w.width, w.y + w.height};
    // `whole_window` is true only when `floating` is set, so the pointer is not read when null.
    if (dock::contains_point(r, pointer) && !(whole_window && floating->window == i)) return std::nullopt;
  }
  std::optional<dock::ColumnSide> side;
  dock::ScreenRect preview;
  // In an area from 0 to 1000, x from 0 to 28 takes the Start side and 972 to 1000 the End side.
  // Where a narrow area makes the strips overlap, Start wins unless it already has a dock.
  if (pointer.x >= area.min_x && pointer.x <= area.min_x + kNewDockHitWidth &&
      !dock::find_dock_path(*model.root, dock::ColumnSide::Start)) {
    side = dock::ColumnSide::Start;
    preview = {area.min_x, area.min_y, area.min_x + kNewDockPreviewWidth, area.max_y};
  } else if (pointer.x >= area.max_x - kNewDockHitWidth && pointer.x <= area.max_x &&
             !dock::find_dock_path(*model.root, dock::ColumnSide::End)) {
    side = dock::ColumnSide::End;
    preview = {area.max_x - kNewDockPreviewWidth, area.min_y, area.max_x, area.max_y};
  }
  if (!side) return std::nullopt;
  const dock::target::NewDock to{*side};
  // A panel alone in its column group takes the group along, as a group drag would.
  const bool alone = loc && std::holds_alternative<dock::location::Docked>(*loc) &&
                     dock::container_panel_count(model, drag.panel) == 1u;
  // Only a docked panel counts as alone; a floating window's only tab keeps the scope of its drag,
  // and so does a column drag.
  const dock::DockScope scope = alone && !drag.column ? dock::DockScope::Group : drag_scope(drag);
  const dock::DockChange c = dock::scoped_move_change(scope, model, drag.panel, to);
  dock::DockModel copy = model;
  if (!dock::apply_checked_dock_change(copy, c, dock::CapabilityPolicy::from_host(host, locked))) return std::nullopt;
  // A change that is accepted but leaves the model equal is still returned, marked as a no-op: the
  // frame then shows and queues nothing, and does not search the targets beneath the strip.
  return NewDockDrop{c, preview, copy == model};
}

}  // namespace quodra::ui
