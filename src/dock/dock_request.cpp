/*
 * Changes a workspace all or nothing: work is done on a copy that replaces the original only after
 * the steps succeed. Panels closed by a change move to the hidden list with a location to reopen
 * from, and panels in the layout are removed from that list. open_panel tries the hidden record
 * first and falls back to place_panel, which picks a spot with find_panel_anchor.
 * apply_dock_request sits on top and routes a JSON request to one of these paths.
 */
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

// Removes every record of the panel and does nothing when there is none, so callers need not check
// first.
void forget_hidden(Workspace& w, Panel panel) {
  std::erase_if(w.hidden, [&](const HiddenPanel& h) { return h.panel == panel; });
}

DockError error_of(const std::expected<std::vector<Panel>, DockError>& r) { return r ? DockError::None : r.error(); }

}  // namespace

std::expected<std::vector<Panel>, DockError> apply_dock_change_transaction(Workspace& w, const DockChange& change) {
  static const AppPanelHost host;
  if (DockError e = check_dock_model(w); e != DockError::None) return std::unexpected(e);
  // SetNative is let through on a locked workspace; other changes are judged by a policy that
  // knows about the lock.
  const bool locked = w.locked && !std::holds_alternative<change::SetNative>(change);
  Workspace copy = w;
  // Asked before the change is applied, while the panels it may close are still in the layout.
  auto acted = panels_affected_by(copy.layout, change);
  if (!acted) return std::unexpected(acted.error());
  auto closed = apply_checked_dock_change(copy.layout, change, CapabilityPolicy::from_host(host, locked));
  if (!closed) return std::unexpected(closed.error());
  // Locations are read from the untouched `w`, because the copy no longer holds the closed panels.
  // An older record of the same panel is dropped first, so each has at most one.
  for (auto& [panel, location] : remembered_locations(w.layout, *closed)) {
    forget_hidden(copy, panel);
    copy.hidden.push_back({panel, std::move(location)});
  }
  // The change may also have opened a panel that was hidden; its record must not outlive that.
  for (Panel p : dock_panels(copy.layout)) forget_hidden(copy, p);
  if (DockError e = check_dock_model(copy); e != DockError::None) return std::unexpected(e);
  w = std::move(copy);
  return acted;
}

DockError open_panel(Workspace& w, Panel panel) {
  if (DockError e = check_dock_model(w); e != DockError::None) return e;
  // A panel already in the layout is just brought to the front, without touching its position.
  if (dock_contains_panel(w.layout, panel)) return error_of(apply_dock_change_transaction(w, change::Activate{panel}));
  Workspace copy = w;
  // Without a usable hidden record the panel gets a default place.
  if (restore_hidden_panel(copy.hidden, copy.layout, panel) != DockError::None)
    if (DockError e = place_panel(copy, panel); e != DockError::None) return e;
  // Being placed is not the same as being shown, so the panel is activated whichever way it came
  // in.
  if (auto activated = apply_dock_change(copy.layout, change::Activate{panel}, {}); !activated) return activated.error();
  forget_hidden(copy, panel);
  if (DockError e = check_dock_model(copy); e != DockError::None) return e;
  w = std::move(copy);
  return DockError::None;
}

// The pointers refer into `model` and hold only until its tree or columns change. A tree beyond
// the visit limit gives an empty list, not a partial one.
std::vector<const DockColumn*> dock_columns_on_side(const DockModel& model, ColumnSide side) {
  std::vector<const DockColumn*> out;
  if (!model.root) return out;
  std::vector<const DockNode*> stack{&*model.root};
  for (std::size_t visited = 0; !stack.empty(); ++visited) {
    if (visited >= 16384) return {};
    const DockNode* n = stack.back();
    stack.pop_back();
    if (const node::Split* s = n->split()) {
      // The second child waits under the first, so that columns come in tree order.
      stack.push_back(s->second.get());
      stack.push_back(s->first.get());
    } else if (const node::Dock* d = n->dock(); d && d->side == side) {
      for (const DockColumn& c : d->columns) out.push_back(&c);
    }
  }
  return out;
}

std::optional<PanelAnchor> find_panel_anchor(const DockModel& model, Panel panel) {
  const auto columns = [&](ColumnSide side) { return dock_columns_on_side(model, side); };
  const auto docked_on = [&](Panel p, ColumnSide side) {
    for (const DockColumn* c : columns(side))
      for (const DockGroup& g : c->groups)
        if (std::find(g.panels.begin(), g.panels.end(), p) != g.panels.end()) return true;
    return false;
  };
  // Preferred neighbours in order; the flag says whether the panel goes below (true) or above that
  // neighbour.
  std::vector<PanelAnchor> pairs;
  switch (panel) {
    case Panel::razivOduz:
      pairs = {{Panel::externalReferences, true}, {Panel::properties, true}, {Panel::layers, true}};
      break;
    case Panel::layers: pairs = {{Panel::properties, false}, {Panel::externalReferences, false}}; break;
    case Panel::properties: pairs = {{Panel::layers, true}, {Panel::externalReferences, false}}; break;
    case Panel::externalReferences: pairs = {{Panel::properties, true}, {Panel::layers, true}}; break;
    default: break;
  }
  // Side outranks preference: for razivOduz, layers docked at the start wins over
  // externalReferences docked at the end.
  for (ColumnSide side : {ColumnSide::Start, ColumnSide::End})
    for (const PanelAnchor& a : pairs)
      if (docked_on(a.panel, side)) return a;
  // toolSets has no preferred neighbours; it goes above the top group of the first start column,
  // or gets no anchor when that side has none.
  if (panel == Panel::toolSets) {
    const auto start = columns(ColumnSide::Start);
    if (!start.empty() && !start.front()->groups.empty() && !start.front()->groups.front().panels.empty())
      return PanelAnchor{start.front()->groups.front().panels.front(), false};
    return std::nullopt;
  }
  // Other panels go below the last group of the first end column.
  const auto end = columns(ColumnSide::End);
  if (!end.empty() && !end.front()->groups.empty() && !end.front()->groups.back().panels.empty())
    return PanelAnchor{end.front()->groups.back().panels.front(), true};
  return std::nullopt;
}

// A hidden panel counts as having a place, though it is not in the layout.
bool panel_has_place(const Workspace& w, Panel panel) {
  return dock_contains_panel(w.layout, panel) ||
         std::any_of(w.hidden.begin(), w.hidden.end(), [&](const HiddenPanel& h) { return h.panel == panel; });
}

DockError place_panel(Workspace& w, Panel panel) {
  // Later changes see the result of earlier ones, such as a resize of the column just created, and
  // a failure in any of them leaves `w` as it was.
  const auto all_or_nothing = [&](std::initializer_list<DockChange> changes) {
    Workspace copy = w;
    for (const DockChange& c : changes)
      if (DockError e = error_of(apply_dock_change_transaction(copy, c)); e != DockError::None) return e;
    w = std::move(copy);
    return DockError::None;
  };
  const std::optional<PanelAnchor> anchor = find_panel_anchor(w.layout, panel);
  if (panel_has_place(w, panel)) {
    const DockError e = all_or_nothing({change::Open{panel, anchor ? std::optional(anchor->panel) : std::nullopt}});
    if (e == DockError::None) forget_hidden(w, panel);
    return e;
  }
  // The assistant gets a column of its own beside the first panel of the end side.
  if (panel == Panel::assistant) {
    const auto end = dock_columns_on_side(w.layout, ColumnSide::End);
    if (!end.empty() && !end.front()->groups.empty() && !end.front()->groups.front().panels.empty()) {
      const Panel beside = end.front()->groups.front().panels.front();
      // If this fails, nothing has changed and the general placement below is tried.
      if (all_or_nothing({change::OpenAt{panel, beside, placement::Column{true}},
                          change::ResizeColumn{panel, kAssistantColumnWidth}}) == DockError::None)
        return DockError::None;
    }
  }
  if (anchor) return all_or_nothing({change::OpenAt{panel, anchor->panel, placement::Group{anchor->below, std::nullopt}}});
  // With nothing to stand beside, the panel is opened first, since the move and the resize need it
  // in the layout, then moved to a new dock: the start side for toolSets, the end side otherwise.
  const bool tools = panel == Panel::toolSets;
  return all_or_nothing({change::Open{panel, std::nullopt},
                         change::MovePanel{panel, target::NewDock{tools ? ColumnSide::Start : ColumnSide::End}},
                         change::ResizeColumn{panel, tools ? kNewStartDockWidth : kNewEndDockWidth}});
}

DockError set_panel_shown(Workspace& w, Panel panel, bool shown) {
  // Presence in the layout is what counts, so a panel behind another tab is already shown here and
  // is not activated.
  if (dock_contains_panel(w.layout, panel) == shown) return DockError::None;
  return shown ? open_panel(w, panel) : error_of(apply_dock_change_transaction(w, change::Close{panel}));
}

std::expected<std::optional<Panel>, std::string> apply_dock_request(Workspace& w, const nlohmann::json& request) {
  auto read = dock_request_from_json(request);
  if (!read) return std::unexpected(read.error());
  Workspace copy = w;
  std::optional<Panel> shown;
  DockError e = DockError::None;
  if (const auto* change = std::get_if<DockChange>(&*read)) {
    e = error_of(apply_dock_change_transaction(copy, *change));
  } else {
    const auto& op = std::get<DockOperation>(*read);
    // Open and Activate both end in open_panel, so activating a closed panel opens it; the panel
    // is also what the caller gets back.
    if (const auto* o = std::get_if<operation::Open>(&op)) shown = o->panel;
    if (const auto* a = std::get_if<operation::Activate>(&op)) shown = a->panel;
    // Also run for Open and Activate: an error here ends the request, though the resulting change
    // is not used for them.
    auto step = operation_change(copy.layout, op);
    if (!step) return std::unexpected(error_text(step.error()));
    if (shown)
      e = open_panel(copy, *shown);
    else
      e = error_of(apply_dock_change_transaction(copy, std::get<DockChange>(*step)));
  }
  if (e != DockError::None) return std::unexpected(error_text(e));
  w = std::move(copy);
  return shown;
}

}  // namespace quodra::dock
