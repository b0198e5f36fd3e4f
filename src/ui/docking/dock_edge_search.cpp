#include "ui/docking/dock_edge_search.h"

#include <algorithm>

#include "dock/dock_layout.h"
#include "dock/handle_geometry.h"

namespace quodra::ui {

std::vector<dock::Panel> dragged_panels(const dock::DockModel& model, const TabDrag& drag) {
  const auto kind = drag.column  ? std::optional(dock::ContainerKind::Column)
                    : drag.group ? std::optional(dock::ContainerKind::Group)
                                 : std::nullopt;
  if (kind)
    if (auto panels = dock::container_panels(model, drag.panel, *kind); panels && !panels->empty()) return *panels;
  return {drag.panel};
}

dock::EdgeTarget frame_edge_target(const dock::DockModel& model, const dock::DockStyle& style,
                                   const dock::PanelHost& host, bool locked, const dock::ScreenRect& area,
                                   const std::vector<dock::DropRegion>& regions, const TabDrag& drag,
                                   dock::ScreenPoint pointer) {
  const dock::LayoutContext ctx{style, host};
  std::vector<dock::WindowEdgeStrip> strips = dock::window_edge_strips(model);
  for (auto& s : strips)
    if (const auto chain = dock::split_chain(ctx, {&*model.root, area}, s.path)) s.rect = chain->back().rect;
  std::vector<dock::FloatingCover> covers;
  for (const dock::DockWindow& w : model.floating) {
    const dock::ScreenRect r{w.rect.x, w.rect.y, w.rect.x + w.rect.width, w.rect.y + w.rect.height};
    if (dock::usable_rect(r)) covers.push_back({dock::fit_rect_in_bounds(r, area), dock::tree_panels(w.root)});
  }
  const std::vector<dock::Panel> dragged = dragged_panels(model, drag);
  // A group that is a floating window's whole tree moves as the window.
  bool whole_window = false;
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
  if (target.answer != dock::EdgeAnswer::Edge) return std::nullopt;
  const dock::target::At at{target.anchor, dock::placement::Edge{target.zone}};
  dock::DockChange c = drag.column  ? dock::DockChange(dock::change::MoveColumn{drag.panel, at})
                       : drag.group ? dock::DockChange(dock::change::MoveGroup{drag.panel, at})
                                    : dock::DockChange(dock::change::Move{drag.panel, target.anchor, at.placement});
  dock::DockModel copy = model;
  if (!dock::apply_checked_dock_change(copy, c, dock::CapabilityPolicy::from_host(host, locked))) return std::nullopt;
  return c;
}

}  // namespace quodra::ui
