// The ribbon's current-property controls: a box showing the drawing's current layer,
// colour, linetype, lineweight or text, dimension, multileader or table style, and the
// pop-up under it in which another value is picked. The control never changes the
// drawing: a pick is queued on the ribbon's action list as a structured call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/properties.h"
#include "ui/look/theme.h"
#include "ui/menus/menu_actions.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;

/// The property a control shows; the ribbon item carries it as a number (0 to 7).
enum class CurrentPropertyKind : std::uint8_t {
  CurrentLayer,
  CurrentColor,
  CurrentLinetype,
  CurrentLineweight,
  CurrentTextStyle,
  CurrentDimStyle,
  CurrentMLeaderStyle,
  CurrentTableStyle,
};
inline constexpr std::uint8_t kCurrentPropertyKinds = 8;

/// "Layer", "Color", … (untranslated): the hover text and the name the control is listed under.
std::string_view current_property_caption(CurrentPropertyKind kind);

/// "ByLayer" and "ByBlock", in any case, translated; any other linetype name as it is.
std::string linetype_display_text(std::string_view name);

/// What the control's box shows for the drawing.
struct CurrentPropertyFace {
  std::string value;               ///< the value text, translated where it is a word
  std::optional<doc::Color> swatch;  ///< the colour of the swatch (layer and colour kinds)
  // The current layer's states, for the layer kind when CLAYER names a layer.
  bool has_layer = false;
  bool layer_on = true, layer_frozen = false, layer_locked = false;
};
CurrentPropertyFace current_property_face(CurrentPropertyKind kind, const doc::Drawing& drawing);

/// One row of a pop-up's list (every kind but the layer, whose rows carry toggles).
struct CurrentPropertyRow {
  std::string label;                 ///< as shown
  std::optional<Rgba> swatch;        ///< colour rows only
  bool selected = false;
  RunWithArguments pick;             ///< what choosing the row queues
};
/// The rows of the kind's list in the order shown; `current` is the text on the box.
std::vector<CurrentPropertyRow> current_property_rows(CurrentPropertyKind kind, const doc::Drawing& drawing,
                                                      std::string_view current);

/// Draws the control over (x0, y0)–(x1, y1) under `id`, with its pop-up when open.
void current_property_control(AppState& app, CurrentPropertyKind kind, float x0, float y0, float x1, float y1,
                              std::string_view id, bool enabled, MenuActions& actions);

}  // namespace quodra::ui
