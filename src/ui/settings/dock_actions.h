// The `ui.dock` and `ui.dock.reset` commands on the interface record: a docking request
// (a dock operation, or a dock change under "action") applied to the record's dock
// workspace all or nothing, or the default layout put back.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "dock/workspace.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {

/// Brings the tool sets and the palettes into the layout or takes them out, as the bars'
/// switches say; the palettes count as shown while either of them is.
dock::DockError follow_panel_switches(dock::Workspace& w, bool show_toolsets, bool show_palettes);

/// What an applied request leaves for the dock display: after an object request whose
/// "operation" is "open" or "activate", the panel its "panel" names (none when it names
/// none) is the one to bring forward in the next frame.
struct DockActionDone {
  bool sets_reveal = false;
  std::optional<dock::Panel> reveal;
};

/// Applies a docking request to the record's workspace, or with `reset` the default of the
/// workspace kind in use. The bars' switches follow the layout: the tool sets show while
/// their panel is in it, the palettes while layers or properties is. On failure the record
/// is unchanged.
std::expected<DockActionDone, std::string> apply_dock_action(UiState& s, bool reset, const nlohmann::json& request);

/// The commands' answer: {"docking": the record's workspace}.
nlohmann::json dock_action_answer(const UiState& s);

}  // namespace quodra::ui
