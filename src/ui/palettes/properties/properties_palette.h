// The properties palette, the body of the docked Properties panel: the title band, the
// row about the selection, and the rows of the selected objects or, with nothing
// selected, of the drawing's current settings. It never edits the drawing itself: the
// rows' edits of a frame are run as catalog commands after the rows are drawn.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/units/typed_angle.h"

namespace quodra::ui {

struct AppState;
struct UiState;
struct PropertyEditSlots;

/// Draws the palette into the current window for this frame and runs its edits.
void show_properties_palette(AppState& app, const UiState& ui);

/// The docked Properties panel's body: the palette in a scrolling region over `region`
/// (screen points: left, top, right, bottom).
void properties_panel_host(AppState& app, const UiState& ui, float left, float top, float right, float bottom);

/// A rotation as the user sees it (degrees from the drawing's zero direction, in its
/// direction) as the absolute angle in degrees in [0, 360); null when not finite.
nlohmann::json absolute_rotation_degrees(double shown_degrees, const engine::AngleSettings& angles);

/// Runs the edits the selection rows collected, in their order: object, attribute,
/// viewport and described parameters, the invalid-text report, dynamic parameters.
/// A refused edit's message is shown beside `row`, the row that made it.
void apply_selection_edits(AppState& app, PropertyEditSlots& slots, const engine::AngleSettings& angles,
                           std::uint64_t scope, const std::string& row);
/// Runs the pending command of the rows without a selection, then reports invalid text.
void apply_current_edits(AppState& app, PropertyEditSlots& slots, std::uint64_t scope, const std::string& row);

}  // namespace quodra::ui
