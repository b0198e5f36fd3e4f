// Pieces of the current-property pop-ups: the value a picked colour is given to the
// `color` command as, one row of the colour list, and the rows of the layer list.
#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"
#include "ui/look/theme.h"
#include "ui/menus/menu_actions.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;

/// "ByLayer", "ByBlock", the index as a number, or "r,g,b" for a true colour.
nlohmann::json colour_argument_value(const doc::Color& c);

/// What a row did this frame.
struct RowResponse {
  bool clicked = false;
  bool hovered = false;
};

/// One row (pop-up width - 12) × 20 points: an 11-point swatch of `colour` and the
/// translated `label`, highlighted while `selected` or hovered, listed under `label`.
/// The caller decides what a click does.
RowResponse colour_choice_row(AppState& app, Rgba colour, std::string_view label, bool selected, float popup_width);

/// One row per layer of the drawing, in table order, each with its toggles and its name:
/// a toggle queues `layer.set`, a name `layer.current` and closes the pop-up.
void layer_choice_list(AppState& app, const doc::Drawing& drawing, std::string_view current_name,
                       MenuActions& actions);

}  // namespace quodra::ui
