// The menu bar's tree as the catalog's commands and the interface's own commands fill it
// from their menu paths: the one source of the menus drawn and of those the control
// channel lists.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::ui {

struct AppState;

/// The menu bar's menus, always all of them and in this order.
inline constexpr std::array<std::string_view, 12> kMenuBarMenus = {
    "File", "Edit", "View", "Insert", "Format", "Tools", "Draw", "Dimension", "Modify", "Survey", "Window", "Help"};

struct MenuNode {
  std::string label;
  std::string command;  ///< empty for a submenu
  std::optional<std::string> shortcut;
  bool enabled = true;
  std::vector<MenuNode> children;
};
/// Appends one command line at a menu path: the first text names a menu of `menus`, the
/// middle ones submenus (made at the end when missing), the last one the line's label
/// (the title when empty). A path of one text or naming no menu adds nothing; the same
/// command added twice gives two lines.
void add_menu_command(std::vector<MenuNode>& menus, std::span<const std::string_view> path, std::string_view title,
                      std::string_view id, std::optional<std::string> shortcut, bool enabled);
/// The menu bar's menus (kMenuBarMenus), filled from the menu paths of the catalog's commands
/// and of the interface's own commands.
std::vector<MenuNode> build_menu_tree(const AppState& app);
}  // namespace quodra::ui
