// Pieces of the current-property pop-ups: the value a picked colour is given to the
// `color` command as, and one row of the colour list.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"
#include "ui/look/theme.h"

namespace quodra::ui {

/// "ByLayer", "ByBlock", the index as a number, or "r,g,b" for a true colour.
nlohmann::json colour_argument_value(const doc::Color& c);

/// What a row did this frame.
struct RowResponse {
  bool clicked = false;
  bool hovered = false;
};

/// One row (pop-up width - 12) × 20 points: an 11-point swatch of `colour` and the
/// translated `label`, highlighted while `selected` or hovered. The caller decides what
/// a click does.
RowResponse colour_choice_row(Rgba colour, std::string_view label, bool selected, float popup_width);

}  // namespace quodra::ui
