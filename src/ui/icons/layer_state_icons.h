// The ribbon's layer-state pictures that set a symbol above the small two-sheet layer stack;
// the layer dialogs paint them too.
#pragma once

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

/// The stack with the unlit bulb, the closed or the open padlock at 20/24 of the size.
void paint_layer_off_icon(const IconCanvas& c);
void paint_layer_lock_icon(const IconCanvas& c);
void paint_layer_unlock_icon(const IconCanvas& c);
/// The stack with an accent snowflake.
void paint_layer_freeze_icon(const IconCanvas& c);
/// The stack with a green check mark at 1.5 times the stroke width, a lighter green where
/// the theme's strokes are light.
void paint_layer_current_icon(const IconCanvas& c);
/// The stack with an accent arrow turning back, at 1.2 times the stroke width.
void paint_layer_previous_icon(const IconCanvas& c);

}  // namespace quodra::ui
