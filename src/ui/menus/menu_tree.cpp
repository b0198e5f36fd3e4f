/*
 * Turns the flat lists of catalog commands and interface commands into the menu bar's nested tree.
 * The fixed top menus are made first, then add_menu_command walks each path and appends a line, so
 * lines follow list order with the catalog's ahead of the interface's own.
 */
#include "ui/menus/menu_tree.h"

#include <algorithm>

#include "engine/session/catalog.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

void add_menu_command(std::vector<MenuNode>& menus, std::span<const std::string_view> path, std::string_view title,
                      std::string_view id, std::optional<std::string> shortcut, bool enabled) {
  if (path.size() < 2) return;
  // Only a node without a command counts as a menu, so a command line with the same label is never
  // entered.
  auto is_menu = [](const MenuNode& n, std::string_view name) { return n.command.empty() && n.label == name; };
  auto menu = std::find_if(menus.begin(), menus.end(), [&](const MenuNode& n) { return is_menu(n, path[0]); });
  if (menu == menus.end()) return;  // only the menu bar's own menus
  std::vector<MenuNode>* level = &menu->children;
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    auto it = std::find_if(level->begin(), level->end(), [&](const MenuNode& n) { return is_menu(n, path[i]); });
    if (it == level->end()) {
      level->push_back(MenuNode{std::string(path[i]), {}, std::nullopt, true, {}});
      // push_back may move the nodes, so the iterator is taken anew.
      it = level->end() - 1;
    }
    level = &it->children;
  }
  const std::string_view label = path.back().empty() ? title : path.back();
  level->push_back(MenuNode{std::string(label), std::string(id), std::move(shortcut), enabled, {}});
}

std::vector<MenuNode> build_menu_tree(const AppState& app) {
  std::vector<MenuNode> top;
  for (std::string_view name : kMenuBarMenus) top.push_back(MenuNode{std::string(name), {}, std::nullopt, true, {}});
  // Built every frame: each entry's state comes from the entry itself (as
  // `ui_command_enabled` gives it) rather than from a look-up of its id in the catalog.
  const bool free = ui_command_enabled(app, "");
  for (const engine::CommandSpec& c : app.session.catalog->entries) {
    if (c.menu_path.size() < 2) continue;
    // When commands in general are blocked, only the interface's own ids can stay enabled.
    bool enabled = free || is_ui_command_id(c.id);
    // An id found among the interface commands skips the precondition; without one the command is
    // enabled.
    if (enabled && !find_ui_command(c.id)) enabled = !c.precondition || !c.precondition(app.session);
    add_menu_command(top, c.menu_path, c.title, c.id,
                     c.shortcut ? std::optional<std::string>(*c.shortcut) : std::nullopt, enabled);
  }
  for (const UiCommand& c : UI_COMMANDS) {
    // Unused places of the path are empty: "View", "Pan", "" gives n = 2.
    std::size_t n = 0;
    while (n < c.menu_path.size() && !c.menu_path[n].empty()) ++n;
    add_menu_command(top, std::span(c.menu_path.data(), n), c.title, c.id,
                     c.shortcut.empty() ? std::nullopt : std::optional<std::string>(c.shortcut),
                     ui_command_enabled(app, c.id));
  }
  return top;
}

}  // namespace quodra::ui
