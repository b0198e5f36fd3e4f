#include "dock/dock_scope.h"

namespace quodra::dock {

std::vector<Panel> panels_in_scope(const DockModel& model, Panel panel, DockScope scope) {
  const auto of = [&](ContainerKind kind) {
    auto panels = container_panels(model, panel, kind);
    return panels ? std::move(*panels) : std::vector<Panel>{};
  };
  switch (scope) {
    case DockScope::Panel: return {panel};
    case DockScope::Group: return of(ContainerKind::Group);
    case DockScope::ColumnOrWindow: {
      const auto loc = locate_panel(model, panel);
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
      return change::MoveColumn{panel, to};
    }
    case DockScope::Panel: break;
  }
  if (const auto* at = std::get_if<target::At>(&to)) return change::Move{panel, at->anchor, at->placement};
  return change::MovePanel{panel, to};
}

}  // namespace quodra::dock
