// The canvas's shortcut menus as lists of entries: the menu with nothing selected, the
// one with a selection, the one shown while a command runs and the object snap menu;
// their access keys; and what a right click does under the SHORTCUTMENU setting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

/// One entry of a menu. `id` is a command id, or one of the composed ids the canvas runs
/// itself: "key:enter", "key:cancel", "keyword:" + an option of the prompt, "recent:" +
/// an input to type again, "snap:" + an object snap override, "type:" + a line to type,
/// and "repeat" (the last command).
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

/// What the menus need to know of the program: the item for a catalog or interface
/// command (none when neither table has it), the last command, the inputs to offer again
/// and the prompt's options.
struct MenuContext {
  std::function<std::optional<MenuItem>(std::string_view id, std::optional<std::string_view> label)> item_for;
  std::optional<std::string> repeat_title;  ///< the last command's title
  std::vector<std::string> recent;          ///< newest last
  std::vector<std::string> keywords;
  bool realtime_pan = false;  ///< PAN's drag step: only its three options are offered
};

Menu default_menu(const MenuContext& c);
Menu edit_menu(const MenuContext& c);
Menu command_menu(const MenuContext& c);
Menu snap_menu(const MenuContext& c);

/// The access-key letter of an item id, from a fixed table; none for other ids.
std::optional<char> menu_access_key(std::string_view id);
/// A label with its access key: the index of the marked character (the first one equal
/// to the letter, ASCII case ignored), or the label with " (X)" added (before a closing
/// "..." or "…") and the index of that X.
std::pair<std::string, std::size_t> access_key_label(std::string_view label, char letter);
/// The (letter, id) pairs of the menu's enabled top-level items that have one; option
/// items only with `allow_keyword_keys`.
std::vector<std::pair<char, std::string>> access_key_entries(const Menu& menu, bool allow_keyword_keys);
/// The id chosen by the first letter pressed (Shift allowed, not Ctrl, Alt or the
/// command key); the key's events and the character it typed are removed.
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
};

/// SHORTCUTMENU's bits: 1 the menu with nothing selected (else a right click repeats
/// the last command), 2 the menu with a selection (else the same), 4 the command menu
/// while a command runs (else Enter), 8 the command menu only when the prompt has
/// options, 16 a quick right click is Enter and a longer press opens the command menu.
inline constexpr int kDefaultShortcutMenu = 27;
RightClick right_click_action(int shortcutmenu, const RightClickFacts& f);

}  // namespace quodra::ui
