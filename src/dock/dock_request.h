// Applying one docking request to a dock workspace: read it (a dock change under
// "action", or a dock operation), turn it into one change and apply that change all or
// nothing. Panels the change closes are remembered with where they sat, so that opening
// them again brings them back there.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "dock/workspace.h"

namespace quodra::dock {

/// On success the panel an open or activate request named (for the dock display to
/// bring forward); on failure the reader's message or the dock error's text, with the
/// workspace unchanged.
std::expected<std::optional<Panel>, std::string> apply_dock_request(Workspace& w, const nlohmann::json& request);

/// Shows or hides a panel: a hidden one comes back at its remembered place, a shown one
/// closes and remembers its place. Nothing happens when the layout already agrees.
DockError set_panel_shown(Workspace& w, Panel panel, bool shown);

/// One change under the program's panel rules and the workspace's lock, all or nothing,
/// on a workspace that is sound and stays so: the panels it acts on (those it closes are
/// remembered with where they sat, and a panel back in the layout is no longer). Showing
/// a group in a window of its own is never held back by the lock.
std::expected<std::vector<Panel>, DockError> apply_dock_change_transaction(Workspace& w, const DockChange& change);

/// Makes a panel visible, all or nothing: one in the layout is activated; another comes
/// back at its remembered place, else at its usual place (`place_panel`), and is activated.
DockError open_panel(Workspace& w, Panel panel);

inline constexpr float kAssistantColumnWidth = 320.0f;
inline constexpr float kNewStartDockWidth = 220.0f;
inline constexpr float kNewEndDockWidth = 300.0f;

/// The panel a panel is placed beside, and whether below its group.
struct PanelAnchor {
  Panel panel{};
  bool below = false;
  friend bool operator==(const PanelAnchor&, const PanelAnchor&) = default;
};
/// The columns of the side docks of the main tree on `side`, in tree order.
std::vector<const DockColumn*> dock_columns_on_side(const DockModel& model, ColumnSide side);
/// Where a panel goes by its neighbours: the first of its preferred neighbours docked on
/// the start side, else on the end side; else Tool Sets above the start side's first
/// panel and the others below the end side's last group.
std::optional<PanelAnchor> find_panel_anchor(const DockModel& model, Panel panel);
/// Shows a panel at its usual place: the assistant in a 320-point column of its own
/// beside the end side's first panel, another panel beside its anchor as a group of its
/// own, or, with no anchor, in a new side dock (Tool Sets 220 points at the start,
/// others 300 at the end). All or nothing.
DockError place_panel(Workspace& w, Panel panel);
/// Whether the panel is in the layout or the workspace remembers where it was.
bool panel_has_place(const Workspace& w, Panel panel);

}  // namespace quodra::dock
