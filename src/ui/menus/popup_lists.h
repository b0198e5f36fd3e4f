// Small pop-up lists and forms that other panels embed and act on: the toolbar commands
// that did not fit on the toolbar, the alias editing form, the rows of the layer
// drop-down, the list that selects the palette's objects by type, and the scroll areas
// around long pop-up lists. Each hands its choice back to its host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/properties.h"
#include "ui/menus/menu_actions.h"

namespace quodra::engine {
struct Catalog;
}

namespace quodra::ui {

struct AppState;

/// One layer as the layer controls show it.
struct LayerListEntry {
  std::string name;
  bool on = true;
  bool frozen = false;
  bool locked = false;
  doc::Color color = doc::Color::index(7);
};

/// A menu entry of a popup that leaves closing to its caller, listed as a menu item: true
/// when it was clicked and is enabled.
bool popup_menu_entry(AppState& app, std::string_view label, bool enabled);

/// One toolbar command: its id, English label, command icon and the catalog's shortcut
/// text (empty for none).
struct ToolbarCommand {
  std::string_view id;
  std::string_view label;
  std::uint16_t icon = 0;
  std::string_view shortcut;
};

/// The toolbar's eight groups of commands, in the toolbar's order.
extern const std::array<std::span<const ToolbarCommand>, 8> TOOLBAR_GROUPS;

/// The body of the toolbar's "More" pop-up: the groups at `groups` (positions of 8 or more
/// are skipped), a separator between groups, one button per command labelled in the
/// interface language; a click puts the command's id into `chosen` and closes the pop-up.
void toolbar_overflow_list(AppState& app, std::span<const std::size_t> groups, std::optional<std::string>& chosen);

/// The name an alias's command text is looked up by: blanks around it and leading "*"
/// dropped, ASCII letters in lower case.
std::string alias_command_lookup_name(std::string_view command_text);

/// Command ids of the catalog that begin with `typed` (looked up as above), in catalog
/// order, at most `limit`; none when the typed name is empty or names a command itself.
std::vector<std::string_view> alias_command_suggestions(const engine::Catalog& catalog, std::string_view command_text,
                                                        std::size_t limit);

/// The alias form's fields and what its buttons asked for in the last frame.
struct AliasFormState {
  std::string alias;
  std::string command;
  bool save = false;
  bool discard = false;
};

/// The alias editing form: the alias and command fields, up to eight command ids in upper
/// case while the command text names no command (a click takes one), and "Save alias" /
/// "Discard".
void alias_form_body(AppState& app, AliasFormState& form);

/// The rows of the layer drop-downs and the layer list: one left-to-right row per entry,
/// in order, whose content `row` draws from the entry (and what the caller shares between
/// the rows). Only the rows in view are drawn, so a drawing of thousands of layers costs
/// what a screenful does.
void layer_menu_rows(std::span<const LayerListEntry> layers, const std::function<void(const LayerListEntry&)>& row);

/// One object type of the selection, with its objects' handles (upper-case hexadecimal).
struct SelectTypeEntry {
  std::string label;  ///< English, translated when shown
  std::vector<std::string> handles;
};

/// The button text of a type: its translated label and the number of its objects, as in
/// "Line (3)".
std::string select_type_button_text(const SelectTypeEntry& entry);

/// The list that narrows the selection to one type: a click puts `select` with the type's
/// handles into `chosen`.
void select_by_type_list(AppState& app, std::span<const SelectTypeEntry> entries, std::optional<RunWithArguments>& chosen);

/// A vertical scroll area around a pop-up list, at most 360 points high; shorter lists
/// take their own height.
void scroll_list_360(const std::function<void()>& body);
/// The scroll area around the properties palette's layer list, at most 300 points high.
void properties_layer_menu_scroll(const std::function<void()>& body);

}  // namespace quodra::ui
