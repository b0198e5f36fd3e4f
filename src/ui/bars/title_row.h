// The title row of the ribbon workspace: the application button with the application
// menu, the quick access toolbar of seven commands, its customize menu (the in-window
// menu bar and the workspace), the Help button and the assistant entry. Every choice is
// queued as a menu action and carried out after the row is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dock/screen_rect.h"
#include "ui/menus/menu_actions.h"

namespace quodra::ui {

struct AppState;

struct QuickAccessItem {
  std::string_view id;
  std::string_view label;
  std::uint16_t icon = 0;
};

/// The quick access toolbar, in display order.
extern const std::array<QuickAccessItem, 7> QUICK_ACCESS_ITEMS;

/// The stored shortcut of a command: the interface table's for an interface command, the
/// catalog's for a catalog command; empty when it has none.
std::string_view stored_shortcut(const AppState& app, std::string_view id);

/// "label (shortcut)" in the platform's notation when the command has a shortcut, else
/// the label alone; the label translated.
std::string labelled_with_shortcut(const AppState& app, std::string_view id, std::string_view label, bool apple);

/// Item `k` of the quick access toolbar in a row starting at `xs` with its middle at `mid`.
dock::ScreenRect quick_access_item_rect(float xs, float mid, std::size_t k);

/// The assistant entry, `label_width` + 32 wide and 24 high, ending 10 left of `x1`, and
/// left of it, 6 apart, the 24-point Help button; both centred on the row.
struct TitleRowRightRects {
  dock::ScreenRect assistant, help;
};
TitleRowRightRects title_row_right_rects(float label_width, float y0, float y1, float x1);

/// The customize menu's content: "Show Menu Bar", which queues `menubar` with the flipped
/// flag, and the workspace choice.
void show_menubar_toggle(AppState& app, MenuActions& actions);

/// The Help menu of the application bar: "Quodra Help" and "About Quodra".
void ribbon_help_menu(AppState& app, MenuActions& actions);

/// Draws the row from `xs` to `x1` between `y0` and `y1` into the current window; true
/// when the application button was clicked.
bool show_ribbon_title_row(AppState& app, float y0, float y1, float x1, float xs, MenuActions& actions);

/// The window's top row: the program's own caption when it draws one, carrying the title
/// row in the ribbon workspace; without the caption the ribbon workspace's title row is a
/// bar of its own. The row's choices run once it is drawn.
void show_title_panel(AppState& app);

}  // namespace quodra::ui
