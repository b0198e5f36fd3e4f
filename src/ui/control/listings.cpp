#include "ui/control/listings.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "mcp/command_info.h"
#include "ui/control/control_params.h"
#include "ui/menus/menu_bar.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

}  // namespace

void add_menu_command(std::vector<MenuNode>& menus, std::span<const std::string_view> path, std::string_view title,
                      std::string_view id, std::optional<std::string> shortcut, bool enabled) {
  if (path.size() < 2) return;
  auto is_menu = [](const MenuNode& n, std::string_view name) { return n.command.empty() && n.label == name; };
  auto menu = std::find_if(menus.begin(), menus.end(), [&](const MenuNode& n) { return is_menu(n, path[0]); });
  if (menu == menus.end()) return;  // only the menu bar's own menus
  std::vector<MenuNode>* level = &menu->children;
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    auto it = std::find_if(level->begin(), level->end(), [&](const MenuNode& n) { return is_menu(n, path[i]); });
    if (it == level->end()) {
      level->push_back(MenuNode{std::string(path[i]), {}, std::nullopt, true, {}});
      it = level->end() - 1;
    }
    level = &it->children;
  }
  const std::string_view label = path.back().empty() ? title : path.back();
  level->push_back(MenuNode{std::string(label), std::string(id), std::move(shortcut), enabled, {}});
}

base::JsonValue command_list_json(AppState& app, bool from_assistant) {
  Json list = mcp::command_catalog_json(app.session, from_assistant);
  if (from_assistant) return list;
  for (const UiCommand& c : UI_COMMANDS) {
    Json menu = Json::array();
    for (std::string_view label : c.menu_path)
      if (!label.empty()) menu.push_back(label);
    list.push_back(Json{{"id", c.id},
                        {"label", c.title},
                        {"menu", std::move(menu)},
                        {"shortcut", c.shortcut.empty() ? Json(nullptr) : Json(c.shortcut)},
                        {"enabled", true},
                        {"ui", true}});
  }
  return list;
}

bool element_matches_filter(const base::JsonValue& filter, std::optional<std::uint64_t> focused,
                            const ObservedElement& e) {
  const Json& f = filter.get();
  if (auto label = param_str(f, "label"); label && *label != e.label) return false;
  if (auto role = param_str(f, "role"); role && *role != e.role) return false;
  if (const Json* want = param_member(f, "focused"); want && want->is_boolean())
    return (focused && *focused == e.id) == want->get<bool>();
  return true;
}

base::JsonValue observed_element_json(const ObservedElement& e, std::optional<std::uint64_t> focused) {
  return Json{{"id", fmt::format("{:016x}", e.id)},
              {"label", e.label},
              {"role", e.role},
              {"rect", Json::array({finite_or_null(e.left), finite_or_null(e.top), finite_or_null(e.width),
                                    finite_or_null(e.height)})},
              {"enabled", e.enabled},
              {"visible", e.visible},
              {"selected", e.selected ? Json(*e.selected) : Json(nullptr)},
              {"focused", focused && *focused == e.id}};
}

base::JsonValue elements_json(const AppState& app, const base::JsonValue& filter) {
  Json out = Json::array();
  for (const ObservedElement& e : app.control.observed)
    if (element_matches_filter(filter, app.control.focused_id, e))
      out.push_back(observed_element_json(e, app.control.focused_id).get());
  return out;
}

std::vector<MenuNode> build_menu_tree(const AppState& app) {
  std::vector<MenuNode> top;
  for (std::string_view name : kMenuBarMenus) top.push_back(MenuNode{std::string(name), {}, std::nullopt, true, {}});
  // Built every frame: each entry's state comes from the entry itself (as
  // `ui_command_enabled` gives it) rather than from a look-up of its id in the catalog.
  const bool free = ui_command_enabled(app, "");
  for (const engine::CommandSpec& c : app.session.catalog->entries) {
    if (c.menu_path.size() < 2) continue;
    bool enabled = free || is_ui_command_id(c.id);
    if (enabled && !find_ui_command(c.id)) enabled = !c.precondition || !c.precondition(app.session);
    add_menu_command(top, c.menu_path, c.title, c.id,
                     c.shortcut ? std::optional<std::string>(*c.shortcut) : std::nullopt, enabled);
  }
  for (const UiCommand& c : UI_COMMANDS) {
    std::size_t n = 0;
    while (n < c.menu_path.size() && !c.menu_path[n].empty()) ++n;
    add_menu_command(top, std::span(c.menu_path.data(), n), c.title, c.id,
                     c.shortcut.empty() ? std::nullopt : std::optional<std::string>(c.shortcut),
                     ui_command_enabled(app, c.id));
  }
  return top;
}

base::JsonValue menu_item_json(const MenuNode& node) {
  if (node.command.empty()) {
    Json children = Json::array();
    for (const MenuNode& child : node.children) children.push_back(menu_item_json(child).get());
    return Json{{"label", node.label}, {"children", std::move(children)}};
  }
  return Json{{"label", node.label},
              {"command", node.command},
              {"shortcut", node.shortcut ? Json(*node.shortcut) : Json(nullptr)},
              {"enabled", node.enabled}};
}

base::JsonValue menu_list_json(const AppState& app) {
  Json out = Json::array();
  for (const MenuNode& node : build_menu_bar(app)) out.push_back(menu_item_json(node).get());
  return out;
}

}  // namespace quodra::ui
