// Command icons painted into a toolkit draw list in the current theme's colours.
#pragma once

#include <cstdint>

struct ImDrawList;

namespace quodra::ui {

/// Paints icon `id` into the screen rectangle (min_x, min_y)–(max_x, max_y); disabled fades
/// it. The caller draws the button behind it and owns its response and tooltip.
void paint_command_icon(ImDrawList* list, float min_x, float min_y, float max_x, float max_y, std::uint16_t id,
                        bool disabled);

}  // namespace quodra::ui
