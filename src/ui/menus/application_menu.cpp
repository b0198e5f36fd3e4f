#include "ui/menus/application_menu.h"

namespace quodra::ui {

void show_application_menu(AppState&, MenuActions&) {}

void clear_app_menu_hover() {}

}  // namespace quodra::ui
