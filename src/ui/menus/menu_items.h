// The canvas's shortcut menus as lists of entries: the selection menu (with or without a
// selection), the prompt menu shown while a command asks for input and the object snap
// menu; their access keys; and what a right click does under the SHORTCUTMENU setting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/handle.h"
#include "ui/shell/raw_input.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {
struct Prompt;
}

namespace quodra::ui {

/// One entry of a menu. `id` is a command id, or one of the composed ids the canvas runs
/// itself: "key:enter", "key:cancel", "keyword:" + an option of the prompt, "type:" + a
/// line to type, "snap:" + an object snap override, "repeat:" + the command to run again,
/// "dimstyle:" + a style for the selected dimensions and "dimprecision:" + their places.
struct MenuItem {
  std::string label;
  std::string id;
  std::optional<std::string> shortcut;
  bool enabled = true;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuEntry;
/// Made only with at least one entry.
struct SubMenu {
  std::string title;
  std::vector<MenuEntry> entries;
  friend bool operator==(const SubMenu&, const SubMenu&) = default;
};
struct MenuEntry {
  std::variant<MenuItem, SubMenu> v;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};
using MenuGroup = std::vector<MenuEntry>;
using Menu = std::vector<MenuGroup>;

/// What the per-object edit items need to know of the selection (`selection_facts`).
struct SelectionFacts {
  std::size_t selected = 0;  ///< handles selected
  std::size_t found = 0;     ///< of them, objects found in the drawing
  /// The display name of the one kind every found object has; none when mixed or none found.
  std::optional<std::string> kind;
  std::size_t dimensions = 0;
  bool attributes = false;              ///< a selected block reference has attributes
  bool viewports_locked = false;        ///< every selected viewport is locked (and there is one)
  bool dimension_overrides = false;     ///< a selected dimension carries style overrides
  std::vector<std::string> dim_styles;  ///< the drawing's dimension styles, in its order
};

/// The selected handles looked up in the drawing (model space, then each layout's paper
/// space); handles not found are ignored.
SelectionFacts selection_facts(const doc::Drawing& drawing, const std::vector<doc::Handle>& selection);

/// What the menus need to know of the program: the item for a catalog or interface
/// command (none when neither table has it), the last command and the recent ones, the
/// selection, the editors open and the prompt waiting now.
struct MenuContext {
  std::function<std::optional<MenuItem>(std::string_view id, std::optional<std::string_view> label)> item_for;
  std::optional<std::string> repeat_id;  ///< the last command's catalog id
  std::string repeat_label;              ///< "Repeat LINE", translated
  std::vector<std::string> recent_commands;  ///< catalog ids, newest first
  std::vector<std::string> recent;           ///< inputs given to prompts, newest last
  std::vector<std::string> keywords;
  bool realtime_pan = false;  ///< PAN's drag step: only its three options are offered
  bool snaps = false;         ///< the prompt takes object snap overrides (`offers_object_snaps`)
  bool block_editor = false;
  bool reference_edit = false;
  SelectionFacts selection;
};

/// Wraps the items in a submenu; none when there are no items.
std::optional<MenuEntry> make_submenu(std::string_view label, std::vector<MenuEntry> items);
/// The entry with `prefix` put before every action in it, at any depth.
MenuEntry prefix_menu_actions(MenuEntry entry, std::string_view prefix);

/// The menu while no command asks for input: what can be done with the selection, or
/// with nothing selected.
Menu build_selection_menu(const MenuContext& c);
/// The menu while a prompt waits: Enter, Cancel, recent input, the prompt's options,
/// object snap overrides, pan and zoom; PAN's drag step offers its three options alone.
Menu build_prompt_menu(const MenuContext& c);
/// The object snap overrides, the point filters and the snap settings.
Menu build_snap_menu(const MenuContext& c);
/// The edit commands of the one kind of object selected, and the dimension submenus.
std::vector<MenuEntry> build_edit_items(const MenuContext& c);

/// Whether a prompt takes object snap overrides: it asks for a point, not for one object
/// or a selection, and either a routine asked it or its text does not begin "Select".
bool offers_object_snaps(const engine::Prompt& prompt);

/// The access-key letter of an item id, from a fixed table; none for other ids.
std::optional<char> menu_access_key(std::string_view id);
/// A label with its access key: the index of the marked character (the first one equal
/// to the letter, ASCII case ignored), or the label with " (X)" added (before a closing
/// "..." or "…") and the index of that X.
std::pair<std::string, std::size_t> access_key_label(std::string_view label, char letter);
/// The (letter, id) pairs of the menu's enabled top-level items that have one; option
/// items only with `allow_keyword_keys`.
std::vector<std::pair<char, std::string>> access_key_entries(const Menu& menu, bool allow_keyword_keys);
/// The id chosen by the first letter pressed without Shift, Ctrl, Alt or the command
/// key; the key's events and the character it typed are removed.
std::optional<std::string> take_access_key_press(std::vector<RawEvent>& events,
                                                 const std::vector<std::pair<char, std::string>>& pairs);

enum class RightClick { Nothing, Enter, DefaultMenu, EditMenu, CommandMenu, SnapMenu };

struct RightClickFacts {
  bool busy = false;           ///< a command runs or a routine waits for input
  bool selection = false;      ///< objects are selected
  bool options = false;        ///< the prompt offers options
  bool long_press = false;     ///< held 0.25 s or more within 6 points
  bool snap_modifier = false;  ///< Shift or Ctrl held
  bool realtime_pan = false;
  bool moved = false;          ///< released further than 6 points from the press
};

/// SHORTCUTMENU's bits: 1 the menu with nothing selected (else a right click repeats
/// the last command), 2 the menu with a selection (else the same), 4 the command menu
/// while a command runs (else Enter), 8 the command menu only when the prompt has
/// options, 16 a quick right click is Enter and a longer press opens the command menu.
/// A press that moved away opens no menu; during a command it is Enter under 16.
inline constexpr int kDefaultShortcutMenu = 27;
RightClick right_click_action(int shortcutmenu, const RightClickFacts& f);

}  // namespace quodra::ui
