// The lists and menus of the Dimension Style Manager: the list filter, the style name
// lists of its Create and Compare pages, the colour and fixed-value lists of its field
// grid, and the context menus of a style's row and of the overrides row. None changes
// the drawing: a list writes its host's value, a menu appends to the manager's queue.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "ui/managers/dimstyles/dimstyle_state.h"

namespace quodra::doc {
struct Color;
}

namespace quodra::ui {

/// "All styles" and "Styles in use"; a click on the other one switches the filter.
bool dimstyle_filter_list(bool& in_use_only);

/// The names as given, the chosen one matched byte for byte; a click on another name
/// makes it the chosen one.
bool dimstyle_name_list(std::span<const std::string> names, std::string& chosen);
/// The drawing's style names in table order, as `dimstyle_name_list`.
bool dimstyle_start_with_list(std::span<const doc::DimStyle> styles, std::string& chosen);

/// ByBlock, ByLayer and the seven named colours; the one that is exactly the current
/// colour selected (a true colour selects none). A click stores the entry's colour, in
/// its JSON form, in `slot`.
void dimstyle_color_list(const doc::Color& current, std::optional<nlohmann::json>& slot);
/// The field's (value, label) items in order, the one holding the same JSON value as
/// `current` selected (an integer never matches a real); a click stores the item's value
/// in `slot`.
void dimstyle_value_list(std::span<const std::pair<base::JsonValue, std::string>> items, const nlohmann::json& current,
                         std::optional<nlohmann::json>& slot);

/// What the row menus act on: the current style, the names in use and the queue.
struct DimStyleMenuContext {
  std::string_view current;
  const std::vector<std::string>& used;
  StyleCommandQueue& command_queue;
};
/// "Set Current", "Rename" and "Delete" of a style's row, inside its open context menu.
void show_dimstyle_row_menu(std::string_view name, const DimStyleMenuContext& context,
                            std::optional<std::pair<std::string, std::string>>& rename);
/// "Save to current style" and "Delete" of the overrides row: the overrides written into
/// the current style, or dropped by making that style current again.
void show_dimstyle_overrides_menu(const nlohmann::json& overrides, const DimStyleMenuContext& context);

}  // namespace quodra::ui
