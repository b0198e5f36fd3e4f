// What a control client can discover: every command with whether it can run now, the
// interface controls drawn in the last frame, and the menu tree, as the channel's JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;
struct MenuNode;
struct ObservedElement;

/// The catalog's commands (for the assistant only those it may run), then, for other
/// clients, the interface's own commands.
base::JsonValue command_list_json(AppState& app, bool from_assistant);

bool element_matches_filter(const base::JsonValue& filter, std::optional<std::uint64_t> focused,
                            const ObservedElement& element);
base::JsonValue observed_element_json(const ObservedElement& element, std::optional<std::uint64_t> focused);
/// The observed controls that pass the filter, in the order recorded.
base::JsonValue elements_json(const AppState& app, const base::JsonValue& filter);

base::JsonValue menu_item_json(const MenuNode& node);
/// The menu bar as `build_menu_model` makes it, for the control channel.
base::JsonValue menu_list_json(const AppState& app);

}  // namespace quodra::ui
