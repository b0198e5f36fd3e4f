/*
 * Turns the command catalog, the observed controls and the menu tree into JSON for the control
 * channel. The element and menu lists keep the order of their source and leave the form of each
 * row to a function for a single item. Filter members of the wrong kind are ignored and do not
 * narrow the list.
 */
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

base::JsonValue command_list_json(AppState& app, bool from_assistant) {
  Json list = mcp::command_catalog_json(app.session, from_assistant);
  // The assistant gets the catalog alone; the rows added below for others are marked with "ui"
  // true.
  if (from_assistant) return list;
  for (const UiCommand& c : UI_COMMANDS) {
    Json menu = Json::array();
    // Empty labels in the path are skipped, so a command with no place in the menus gets an empty
    // list.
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
  // Every condition given must hold, and texts are compared whole: "Layer" does not match
  // "Layers".
  const Json& f = filter.get();
  if (auto label = param_str(f, "label"); label && *label != e.label) return false;
  if (auto role = param_str(f, "role"); role && *role != e.role) return false;
  // With nothing focused, false matches every control and true matches none.
  if (const Json* want = param_member(f, "focused"); want && want->is_boolean())
    return (focused && *focused == e.id) == want->get<bool>();
  return true;
}

base::JsonValue observed_element_json(const ObservedElement& e, std::optional<std::uint64_t> focused) {
  // The id is sent as text because many JSON readers hold numbers as doubles, which lose digits of
  // a 64-bit value above 2^53.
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

base::JsonValue menu_item_json(const MenuNode& node) {
  // An empty command marks a submenu, which is listed without shortcut or enabled. The recursion
  // ends at commands and at submenus without children; a node with a command does not list its
  // children.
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
  for (const MenuNode& node : build_menu_model(app)) out.push_back(menu_item_json(node).get());
  return out;
}

}  // namespace quodra::ui
