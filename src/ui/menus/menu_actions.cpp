#include "ui/menus/menu_actions.h"

#include <imgui.h>

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/menus/menu_bar.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// Palettes a toggle closes when it is on, by the panel name the dock knows them by.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kClosingToggles = {{
    {"xref", "externalReferences"},
    {"ui.panel.layers", "layers"},
    {"ui.panel.razivoduz", "razivOduz"},
    {"ui.panel.assistant", "assistant"},
    {"ui.panel.properties", "properties"},
}};

}  // namespace

void run_menu_actions(AppState& app, MenuActions& actions) {
  // A command may queue further actions; those wait for the next frame.
  MenuActions now = std::exchange(actions, {});
  for (MenuAction& action : now) {
    if (auto* run = std::get_if<RunId>(&action)) {
      // As a click on a menu item: PAN pans inside a running command, and the command
      // line's unsent text goes.
      ui_run_command_id(app, run->id);
      continue;
    }
    // A refusal is already in the command-line history: the road echoes it.
    auto& call = std::get<RunWithArguments>(action);
    (void)run_command_from_ui(app, call.id, call.params);
  }
}

ToggleState toggle_state(const AppState& app, std::string_view id) {
  std::optional<bool> checked = ui_command_checked_state(app, id);
  if (!checked) return ToggleState::NotToggle;
  return *checked ? ToggleState::On : ToggleState::Off;
}

MenuAction toggle_command_action(std::string_view id, ToggleState state) {
  if (id == "menubar" && state != ToggleState::NotToggle)
    return RunWithArguments{"menubar", nlohmann::json{{"value", state == ToggleState::Off ? 1 : 0}}};
  if (state == ToggleState::On)
    for (auto [toggle, panel] : kClosingToggles)
      if (id == toggle) {
        nlohmann::ordered_json args;
        args["operation"] = "close";
        args["panel"] = panel;
        return RunWithArguments{"ui.dock", nlohmann::json(args)};
      }
  return RunId{std::string(id)};
}

std::string command_tooltip_text(std::string_view id, std::string_view label) {
  std::string text(tr(label));
  if (id.empty() || id.find('.') != std::string_view::npos || find_ui_command(id)) return text;
  std::string_view name = id;
  while (name.starts_with('-')) name.remove_prefix(1);
  text += '\n';
  for (char c : name) text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

void show_workspace_choice(WorkspaceKind current, MenuActions& actions) {
  if (gui::MenuItem(tr("Ribbon"), nullptr, current == WorkspaceKind::Ribbon)) {
    actions.push_back(RunId{"ui.workspace.ribbon"});
    ImGui::CloseCurrentPopup();
  }
  if (gui::MenuItem(tr("Tool Sets"), nullptr, current == WorkspaceKind::Toolsets)) {
    actions.push_back(RunId{"ui.workspace.toolsets"});
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace quodra::ui
