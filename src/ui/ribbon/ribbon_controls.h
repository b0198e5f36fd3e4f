// The ribbon's current-property controls: a drop-down showing the current layer, colour,
// linetype, lineweight or text, dimension, multileader or table style of the drawing and
// setting it when another value is picked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "ui/menus/menu_actions.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

struct AppState;

/// A value a control offers: its text and what `setvar` is given for it.
struct PropertyChoice {
  std::string text;
  base::JsonValue value;
};

/// The values control `control` (0 to 7) offers in the current drawing, and which of them
/// is current (none when the current value is not among them, or no drawing is open).
struct PropertyChoices {
  std::vector<PropertyChoice> choices;
  std::string current_text;
};
PropertyChoices ribbon_property_choices(const engine::Session& session, std::uint8_t control);

/// Draws the control over the rectangle under `id`; a pick is queued as `setvar` on the
/// control's variable.
void show_ribbon_property_control(AppState& app, std::uint8_t control, float x0, float y0, float x1, float y1,
                                  std::string_view id, bool enabled, MenuActions& actions);

}  // namespace quodra::ui
