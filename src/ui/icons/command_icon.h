// The command icons: every toolbar, menu, ribbon, tool set and palette names a picture
// by its icon id (0 to 308) and has it painted from vector shapes into its rectangle,
// in the theme's colours. Nothing is cached: the same call always adds the same shapes.
#pragma once

#include <cstdint>

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

inline constexpr std::uint16_t kLastCommandIcon = 308;

/// Adds the icon's shapes to the painter; disabled fades its colours. Ids above 308 draw
/// nothing. The rectangle's width sets the scale; the picture is anchored at its top-left.
void paint_command_icon(IconPainter& painter, IconRect rect, std::uint16_t id, bool disabled,
                        const Palette& palette);

/// Paints another icon of the set into a canvas already built (same colours and faded
/// look): for pictures composed of others.
void draw_command_icon(const IconCanvas& c, std::uint16_t id);
/// The same into the sub-rectangle whose top-left corner is grid point (x, y) and which is
/// `width` units wide; its stroke width follows its own size.
void draw_command_icon_at(const IconCanvas& c, std::uint16_t id, float x, float y, float width);

}  // namespace quodra::ui
