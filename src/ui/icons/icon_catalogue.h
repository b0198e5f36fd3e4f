// The catalogue's constructions, split by id range; each answers whether it drew the id.
#pragma once

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

bool draw_file_to_layer_icons(const IconCanvas& c, int id);        // 0 to 93
bool draw_status_to_application_icons(const IconCanvas& c, int id);  // 94 to 165
bool draw_constraint_to_view_icons(const IconCanvas& c, int id);   // 166 to 264
bool draw_layer_state_to_zoom_icons(const IconCanvas& c, int id);  // 265 to 294

}  // namespace quodra::ui
