// Applying one docking request to a dock workspace: read it (a dock change under
// "action", or a dock operation), turn it into one change and apply that change all or
// nothing. Panels the change closes are remembered with where they sat, so that opening
// them again brings them back there.
#pragma once

#include <expected>
#include <optional>
#include <string>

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

/// Brings a panel that is not in the layout back: at its remembered place when the
/// workspace has one, else where an open without anchor puts it.
DockError restore_panel(Workspace& w, Panel panel);

}  // namespace quodra::dock
