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
  // Hidden layers first; shown properties first, so that each lands where the other
  // one's place says.
  if (show_palettes != palettes_shown(w.layout)) {
    if (show_palettes)
      wanted.insert(wanted.end(), {{dock::Panel::properties, true}, {dock::Panel::layers, true}});
    else
      wanted.insert(wanted.end(), {{dock::Panel::layers, false}, {dock::Panel::properties, false}});
  }
  for (auto [panel, shown] : wanted)
    if (dock::DockError e = dock::set_panel_shown(w, panel, shown); e != dock::DockError::None) return e;
  return dock::DockError::None;
}

std::expected<DockActionDone, std::string> apply_dock_action(UiState& s, bool reset, const nlohmann::json& request) {
  DockActionDone done;
  // A reset puts back the default of the workspace kind in use; the request is not read.
  auto stored = dock::dock_workspace_from_json(workspace_to_json(reset ? default_workspace_for_kind(s.workspace) : s.docking));
  if (!stored) return std::unexpected(stored.error());
  dock::Workspace w = std::move(*stored);
  if (!reset) {
    // The bars' switches may have changed since the layout was last arranged.
    if (dock::DockError e = follow_panel_switches(w, s.show_toolsets, s.show_palettes); e != dock::DockError::None)
      return std::unexpected(std::string(dock::dock_error_message(e)));
    // A layout the program cannot show is refused before the request is read: the next
    // frame repairs it.
    if (auto before = workspace_from_json(dock::dock_workspace_to_json(w)); !before)
      return std::unexpected(before.error());
    else if (auto usable = check_workspace(*before); !usable)
      return std::unexpected(usable.error());
    auto applied = dock::apply_dock_request(w, request);
    if (!applied) return std::unexpected(applied.error());
    // The panel an open or activate request names is brought forward by the next frame,
    // whichever form the request took.
    if (request.is_object())
      if (auto op = request.find("operation"); op != request.end() && op->is_string() &&
                                               (*op == "open" || *op == "activate")) {
        done.sets_reveal = true;
        if (auto panel = request.find("panel"); panel != request.end())
          if (auto p = dock::panel_from_json(*panel)) done.reveal = *p;
      }
  }
  auto docking = workspace_from_json(dock::dock_workspace_to_json(w));
  if (!docking) return std::unexpected(docking.error());
  // A sound layout may still be one the program cannot show (the document view floating).
  if (auto usable = check_workspace(*docking); !usable) return std::unexpected(usable.error());
  s.docking = std::move(*docking);
  s.show_toolsets = dock::dock_contains_panel(w.layout, dock::Panel::toolSets);
  s.show_palettes = palettes_shown(w.layout);
  return done;
}

nlohmann::json dock_action_answer(const UiState& s) { return nlohmann::json{{"docking", workspace_to_json(s.docking)}}; }

}  // namespace quodra::ui
