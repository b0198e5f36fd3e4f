// The interface's colour choice: the index grid, the standard colours, ByLayer and
// ByBlock, and the true-colour fields, shown in a pop-up from a compact swatch control.
#pragma once

#include <optional>
#include <string_view>

#include "doc/properties.h"

namespace quodra::ui {

/// The picker's body, drawn into the current window or pop-up: the colour picked this
/// frame, or nothing. `by_layer_block` offers ByLayer and ByBlock.
std::optional<doc::Color> show_color_picker(std::string_view id, const doc::Color& current, bool by_layer_block);

/// The compact control `width` points wide: a swatch and the colour's name, opening the
/// picker in a pop-up; the colour picked this frame, or nothing.
std::optional<doc::Color> color_swatch_label(std::string_view id, const doc::Color& current, bool by_layer_block,
                                             float width);

}  // namespace quodra::ui
