// What a control client can discover: every command with whether it can run now, the
// interface controls drawn in the last frame, and the menu tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;
struct ObservedElement;

/// The catalog's commands (for the assistant only those it may run), then, for other
/// clients, the interface's own commands.
base::JsonValue command_list_json(AppState& app, bool from_assistant);

bool element_matches_filter(const base::JsonValue& filter, std::optional<std::uint64_t> focused,
                            const ObservedElement& element);
base::JsonValue observed_element_json(const ObservedElement& element, std::optional<std::uint64_t> focused);
/// The observed controls that pass the filter, in the order recorded.
base::JsonValue elements_json(const AppState& app, const base::JsonValue& filter);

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
base::JsonValue menu_item_json(const MenuNode& node);
/// The menu bar as `build_menu_bar` makes it, for the control channel.
base::JsonValue menu_list_json(const AppState& app);

}  // namespace quodra::ui
