#include "ui/settings/dock_actions.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dock/dock_helpers.h"
#include "dock/workspace.h"
#include "dock/dock_request.h"
#include "dock/workspace_json.h"

namespace quodra::ui {

namespace {
bool palettes_shown(const dock::DockModel& m) {
  return dock::dock_contains_panel(m, dock::Panel::layers) || dock::dock_contains_panel(m, dock::Panel::properties);
}
}  // namespace

dock::DockError follow_panel_switches(dock::Workspace& w, bool show_toolsets, bool show_palettes) {
  // The palettes count as shown while either of them is.
  std::vector<std::pair<dock::Panel, bool>> wanted = {{dock::Panel::toolSets, show_toolsets}};
  if (show_palettes != palettes_shown(w.layout))
    wanted.insert(wanted.end(), {{dock::Panel::layers, show_palettes}, {dock::Panel::properties, show_palettes}});
  for (auto [panel, shown] : wanted)
    if (dock::DockError e = dock::set_panel_shown(w, panel, shown); e != dock::DockError::None) return e;
  return dock::DockError::None;
}

std::expected<std::optional<std::string>, std::string> apply_dock_action(UiState& s, bool reset,
                                                                         const nlohmann::json& request) {
  dock::Workspace w = dock::default_workspace();
  std::optional<dock::Panel> shown;
  if (!reset) {
    auto stored = dock::dock_workspace_from_json(workspace_to_json(s.docking));
    if (!stored) return std::unexpected(stored.error());
    w = std::move(*stored);
    // The bars' switches may have changed since the layout was last arranged.
    if (dock::DockError e = follow_panel_switches(w, s.show_toolsets, s.show_palettes); e != dock::DockError::None)
      return std::unexpected(std::string(dock::dock_error_message(e)));
    auto applied = dock::apply_dock_request(w, request);
    if (!applied) return std::unexpected(applied.error());
    shown = *applied;
  }
  auto docking = workspace_from_json(dock::dock_workspace_to_json(w));
  if (!docking) return std::unexpected(docking.error());
  // A sound layout may still be one the program cannot show (the document view floating).
  if (auto usable = check_workspace(*docking); !usable) return std::unexpected(usable.error());
  s.docking = std::move(*docking);
  s.show_toolsets = dock::dock_contains_panel(w.layout, dock::Panel::toolSets);
  s.show_palettes = palettes_shown(w.layout);
  if (!shown) return std::optional<std::string>();
  return std::optional<std::string>(std::string(dock::panel_word(*shown)));
}

}  // namespace quodra::ui
