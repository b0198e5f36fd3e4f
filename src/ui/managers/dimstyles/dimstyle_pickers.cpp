/*
 * Fills the manager's drop-down lists and context menus. Each list builds its rows in the order of
 * its source, marks those equal to the current value, and uses the index of the picked row to find
 * the value again. Picks go into a string, flag or optional slot owned by the caller, while menu
 * entries queue a command or start a rename. Opening and closing the surrounding popup is left to
 * the caller.
 */
#include "ui/managers/dimstyles/dimstyle_pickers.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <array>

#include "base/ascii.h"
#include "base/json_text.h"
#include "doc/color_names.h"
#include "doc/dim_style.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/style_forms.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

struct DimstyleColourEntry {
  std::string_view label;
  doc::Color colour;
};

// Built on the first call and then shared. The list of colours uses a row's position as an index
// into this table, so both have to keep the same order.
const std::array<DimstyleColourEntry, 9>& dimstyle_colour_entries() {
  static const std::array<DimstyleColourEntry, 9> entries = {{{"ByBlock", doc::Color::by_block()},
                                                              {"ByLayer", doc::Color::by_layer()},
                                                              {"Red", doc::Color::index(1)},
                                                              {"Yellow", doc::Color::index(2)},
                                                              {"Green", doc::Color::index(3)},
                                                              {"Cyan", doc::Color::index(4)},
                                                              {"Blue", doc::Color::index(5)},
                                                              {"Magenta", doc::Color::index(6)},
                                                              {"White", doc::Color::index(7)}}};
  return entries;
}

// A disabled entry is still drawn and observed, but never reports a choice.
bool dimstyle_menu_item(const char* label, bool enabled = true) {
  const bool chosen = gui::MenuItem(tr(label), nullptr, false, enabled);
  observe_item_here(label, "menuitem", enabled);
  return chosen && enabled;
}

}  // namespace

bool dimstyle_filter_list(bool& in_use_only) {
  const std::vector<PickerRow> rows = {{tr_string("All styles"), !in_use_only}, {tr_string("Styles in use"), in_use_only}};
  const std::optional<std::size_t> chosen = picker_rows(rows);
  // Row 0 is all styles and row 1 those in use. Picking row 1 while the flag is already true
  // compares true with true and returns false, so only a real change is reported.
  if (!chosen || (*chosen == 1) == in_use_only) return false;
  in_use_only = *chosen == 1;
  return true;
}

// True only when the name changed; without a pick, or on picking the same name again, the string
// is left alone. Names are compared exactly, including case.
bool dimstyle_name_list(std::span<const std::string> names, std::string& chosen) {
  std::vector<PickerRow> rows;
  for (const std::string& n : names) rows.push_back({n, n == chosen});
  const std::optional<std::size_t> i = picker_rows(rows);
  if (!i || names[*i] == chosen) return false;
  chosen = names[*i];
  return true;
}

bool dimstyle_start_with_list(std::span<const doc::DimStyle> styles, std::string& chosen) {
  std::vector<std::string> names;
  names.reserve(styles.size());
  for (const doc::DimStyle& s : styles) names.push_back(s.name);
  return dimstyle_name_list(names, chosen);
}

// The slot is written only on a pick, so the caller can tell "nothing picked" from a value.
// Picking the marked colour again does fill it. A colour outside the table leaves all rows
// unmarked.
void dimstyle_color_list(const doc::Color& current, std::optional<json>& slot) {
  std::vector<PickerRow> rows;
  for (const DimstyleColourEntry& e : dimstyle_colour_entries()) rows.push_back({tr_string(e.label), e.colour == current});
  if (const std::optional<std::size_t> i = picker_rows(rows))
    slot = color_to_json_value(dimstyle_colour_entries()[*i].colour).get();
}

// Works on any JSON values: the label is only shown, and the slot receives the value paired with
// it, even when that equals the current one.
void dimstyle_value_list(std::span<const std::pair<base::JsonValue, std::string>> items, const json& current,
                         std::optional<json>& slot) {
  std::vector<PickerRow> rows;
  for (const auto& [value, label] : items) rows.push_back({label, base::json_strict_equal(value.get(), current)});
  if (const std::optional<std::size_t> i = picker_rows(rows)) slot = items[*i].first.get();
}

void show_dimstyle_row_menu(std::string_view name, const DimStyleMenuContext& c,
                            std::optional<std::pair<std::string, std::string>>& rename) {
  if (dimstyle_menu_item("Set Current", !base::ascii_iequal(name, c.current)))
    c.command_queue.push_back({"dimstyle.current", json{{"name", name}}});
  // Starts the rename with the old name as the typed text too; no command is queued until the
  // input row is confirmed. A rename already in progress is replaced.
  if (dimstyle_menu_item("Rename")) rename = std::pair(std::string(name), std::string(name));
  if (dimstyle_menu_item("Delete", can_delete_dim_style(name, c.current, c.used)))
    c.command_queue.push_back({"dimstyle.delete", json{{"name", name}}});
}

void show_dimstyle_overrides_menu(const json& overrides, const DimStyleMenuContext& c) {
  if (dimstyle_menu_item("Save to current style")) {
    json params = overrides.is_object() ? overrides : json::object();
    // The overrides become the command's parameters, with the style's name added last so that it
    // wins over an equal key: {"k": 1} on style S gives {"k": 1, "name": "S"}. The caller's
    // overrides are copied, not changed.
    params["name"] = c.current;
    c.command_queue.push_back({"dimstyle", std::move(params)});
  }
  // Making the style current again drops its overrides.
  if (dimstyle_menu_item("Delete")) c.command_queue.push_back({"dimstyle.current", json{{"name", c.current}}});
}

}  // namespace quodra::ui
