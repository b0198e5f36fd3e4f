// The application menu: the large drop-down of the application button at the left end of
// the ribbon workspace's title row, with the file-level commands and the recent drawings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/menus/menu_actions.h"
#include "ui/menus/ribbon_entry.h"

namespace quodra::ui {

struct AppState;

/// An entry of the menu's left column; one without an id only groups its commands.
struct AppMenuEntry {
  std::string_view id;
  std::string_view label;
  std::span<const RibbonEntry> children;
  std::uint16_t icon = 0;
};

/// The ten entries from the top: New, Open, Save, Save As, Import, Export, Publish, Print,
/// Drawing Utilities and Close.
extern const std::array<AppMenuEntry, 10> APP_MENU_ENTRIES;

struct AppMenuFooterButton {
  std::string_view id;
  std::string_view label;
};
/// The bottom buttons, laid out from the right edge leftwards in reverse order: Exit
/// Quodra rightmost, Options to its left.
extern const std::array<AppMenuFooterButton, 2> APP_MENU_FOOTER;

/// The entry whose commands the right pane shows, kept while the menu stays open.
struct AppMenuHover {
  bool has_commands = false;
  std::size_t index = 0;
  friend bool operator==(const AppMenuHover&, const AppMenuHover&) = default;
};

/// The menu's remembered entry on this thread; none when the menu opens afresh.
std::optional<AppMenuHover> app_menu_hover();

/// The commands the right pane shows for the remembered entry; none (the recent
/// drawings) without one, or for an entry without commands.
std::optional<std::span<const RibbonEntry>> app_menu_pane_commands(std::optional<AppMenuHover> hover);

/// How many of `count` recent drawings fit into the pane.
std::size_t app_menu_recent_rows(std::size_t count);

/// The two lines of a recent drawing's row: the path's file name (the whole path when it
/// has none) and its parent folder (empty when it has none).
std::pair<std::string, std::string> app_menu_recent_texts(std::string_view path);

/// The menu's content, drawn inside the application button's open popup; the choice, if
/// any, is queued on `actions` and closes the popup.
void show_application_menu(AppState& app, MenuActions& actions);

/// Forgets the entry whose commands the right pane showed, so the menu opens on the
/// recent drawings.
void clear_app_menu_hover();

}  // namespace quodra::ui
