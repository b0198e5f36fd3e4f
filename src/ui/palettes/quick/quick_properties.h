// Quick Properties: the small window beside the pointer while objects are selected and
// QPMODE is on. It names the kind of the selection, shows its common colour, layer and
// linetype and, for one object, its geometry, and hands one edit a frame to
// `properties.set` for every selected object.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "doc/entity/entity.h"
#include "engine/units/typed_angle.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// Where the window was placed for which selection (handles in selection order).
struct QuickPropertiesState {
  std::vector<doc::Handle> handles;
  std::optional<std::array<float, 2>> position;
};

/// One property change: the `properties.set` key and its value.
struct QuickPropertiesEdit {
  std::string key;
  base::JsonValue value;
};

/// What the rows show and where they leave the edit, gathered once a frame.
struct QuickPropertiesInputs {
  std::optional<doc::Color> color;  ///< none when the colours differ
  std::vector<std::string> handles;  ///< upper-case hexadecimal
  std::optional<QuickPropertiesEdit> edit;
  std::string layer;
  std::vector<std::string> layers;
  std::string linetype;
  std::vector<std::string> linetypes;
  std::optional<doc::EntityKind> geometry;  ///< only for a single object
  engine::AngleSettings angles;
  bool close = false;
};

/// The text all objects share exactly, "*VARIES*" when one differs, empty for none.
std::string common_text_property(std::span<const doc::Entity* const> objects,
                                 const std::string& (*getter)(const doc::Entity&));
const std::string& entity_layer_name(const doc::Entity& e);
const std::string& entity_linetype_name(const doc::Entity& e);
/// The colour all objects share; none when one differs or there are none.
std::optional<doc::Color> common_color(std::span<const doc::Entity* const> objects);

/// "Line" for one line, "Line (3)" (the name translated) for three, "All (2)" for mixed kinds.
std::string quick_properties_title(std::span<const doc::Entity* const> objects);

/// The window's default top-left corner beside the pointer (canvas left, top, width,
/// height; the pointer when known).
std::array<float, 2> quick_properties_position(std::optional<std::array<float, 4>> canvas,
                                               std::optional<std::array<float, 2>> pointer);

/// A rotation typed relative to the drawing's angle settings as the absolute degrees in
/// [0, 360) that `properties.set` takes; null when it is not finite.
base::JsonValue absolute_rotation(double typed_degrees, const engine::AngleSettings& angles);
/// An absolute rotation in radians as shown: relative to ANGBASE and ANGDIR, in degrees.
double relative_rotation_degrees(double radians, const engine::AngleSettings& angles);

/// The parameters of `properties.set` for an edit of the selected objects (a "rotation"
/// number converted from the user's angle frame).
base::JsonValue quick_properties_params(const std::vector<std::string>& handles, const QuickPropertiesEdit& edit,
                                        const engine::AngleSettings& angles);

/// The grid's rows; fills `in.edit` when the user changes something.
void quick_properties_rows(AppState& app, QuickPropertiesInputs& in);

/// The dialog host's live tool: shows the window when it is wanted this frame.
void show_quick_properties(AppState& app, UiState& ui);

}  // namespace quodra::ui
