// The application menu: the large drop-down of the application button at the left end of
// the ribbon workspace's title row, with the file-level commands and the recent drawings.
#pragma once

#include "ui/menus/menu_actions.h"

namespace quodra::ui {

struct AppState;

/// The menu's content, drawn inside the application button's open popup; the choice, if
/// any, is queued on `actions` and closes the popup.
void show_application_menu(AppState& app, MenuActions& actions);

/// Forgets the entry whose commands the right pane showed, so the menu opens on the
/// recent drawings.
void clear_app_menu_hover();

}  // namespace quodra::ui
