// The theme-reading entry of the command icon painter.
#include "ui/look/command_icons.h"

#include "ui/icons/command_icon.h"
#include "ui/icons/imgui_painter.h"
#include "ui/look/theme.h"

namespace quodra::ui {

void paint_command_icon(ImDrawList* list, float min_x, float min_y, float max_x, float max_y, std::uint16_t id,
                        bool disabled) {
  ImGuiIconPainter painter(list);
  paint_command_icon(painter, {min_x, min_y, max_x, max_y}, id, disabled, theme_palette());
}

}  // namespace quodra::ui
