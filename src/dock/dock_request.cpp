#include "dock/dock_request.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "dock/dock_changes.h"
#include "dock/dock_operation.h"
#include "dock/dock_reopen.h"
#include "dock/dock_transaction.h"
#include "dock/hidden_restore.h"

namespace quodra::dock {

namespace {

std::string error_text(DockError e) { return std::string(dock_error_message(e)); }

void forget_hidden(Workspace& w, Panel panel) {
  std::erase_if(w.hidden, [&](const HiddenPanel& h) { return h.panel == panel; });
}

// Applies one change under the program's panel rules and the workspace's lock, and
// remembers where each panel it closed sat. Showing a group in a window of its own is
// never held back by the lock.
DockError apply_and_remember(Workspace& w, const DockChange& change) {
  static const AppPanelHost host;
  const bool locked = w.locked && !std::holds_alternative<change::SetNative>(change);
  const DockModel before = w.layout;
  auto closed = apply_checked_dock_change(w.layout, change, CapabilityPolicy::from_host(host, locked));
  if (!closed) return closed.error();
  for (auto& [panel, location] : remembered_locations(before, *closed)) {
    forget_hidden(w, panel);
    w.hidden.push_back({panel, std::move(location)});
  }
  for (Panel p : ALL_PANELS)
    if (dock_contains_panel(w.layout, p)) forget_hidden(w, p);
  return DockError::None;
}

}  // namespace

DockError restore_panel(Workspace& w, Panel panel) {
  DockModel copy = w.layout;
  if (restore_hidden_panel(w.hidden, copy, panel) == DockError::None) {
    w.layout = std::move(copy);
    forget_hidden(w, panel);
    return DockError::None;
  }
  // No usable memory of the place (its anchor and theirs may all be gone): open it
  // where an open without anchor goes.
  return apply_and_remember(w, change::Open{panel, std::nullopt});
}

DockError set_panel_shown(Workspace& w, Panel panel, bool shown) {
  if (dock_contains_panel(w.layout, panel) == shown) return DockError::None;
  return shown ? restore_panel(w, panel) : apply_and_remember(w, change::Close{panel});
}

std::expected<std::optional<Panel>, std::string> apply_dock_request(Workspace& w, const nlohmann::json& request) {
  auto read = dock_request_from_json(request);
  if (!read) return std::unexpected(read.error());
  Workspace copy = w;
  std::optional<Panel> shown;
  DockError e = DockError::None;
  if (const auto* change = std::get_if<DockChange>(&*read)) {
    e = apply_and_remember(copy, *change);
  } else {
    const auto& op = std::get<DockOperation>(*read);
    if (const auto* o = std::get_if<operation::Open>(&op)) shown = o->panel;
    if (const auto* a = std::get_if<operation::Activate>(&op)) shown = a->panel;
    auto step = operation_change(copy.layout, op);
    if (!step) return std::unexpected(error_text(step.error()));
    if (const auto* restore = std::get_if<RestorePanel>(&*step))
      e = restore_panel(copy, restore->panel);
    else
      e = apply_and_remember(copy, std::get<DockChange>(*step));
  }
  if (e != DockError::None) return std::unexpected(error_text(e));
  w = std::move(copy);
  return shown;
}

}  // namespace quodra::dock
