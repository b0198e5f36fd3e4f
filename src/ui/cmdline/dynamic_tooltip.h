// The dynamic-input box beside the crosshair: the active prompt with live coordinates,
// or the point being typed split into its two value fields, and under it the prompt's
// options as a list once the user opens them.
#pragma once

#include <optional>
#include <string>

#include "geom/types.h"

struct ImDrawList;

namespace quodra::engine {
struct Prompt;
}

namespace quodra::ui {

struct AppState;
struct CmdRect;

/// A length in the current drawing's LUNITS and LUPREC (2 and 4 without a drawing or a
/// readable value).
std::string format_distance_for_drawing(AppState& app, double length);

/// A direction in degrees for the box: reduced into [0, 360) (360 and non-finite values
/// give 0) when `reduce`, kept to one decimal, in its shortest form ("45", "12.5").
std::string tooltip_degrees(double radians, bool reduce);

/// The text of the prompt display: the translated prompt, then what is typed, else the
/// distance and angle from the base point, else the cursor's coordinates.
std::string dynamic_prompt_text(AppState& app, const engine::Prompt& prompt, std::optional<geom::Vec2> cursor,
                                bool dimension_input_shown);

/// Draws the box for one frame with the pointer at (x, y); `dimension_input_shown` says
/// the dimensional-input fields were drawn already. Fills the command line's option rows.
void dynamic_input_tooltip(AppState& app, ImDrawList* draw, float x, float y, bool dimension_input_shown);

/// The small triangle pointing down at the box's right end that says options exist.
void draw_options_marker(ImDrawList* draw, const CmdRect& box);

/// The open options list under the box (its left and bottom edges); the row under the
/// pointer becomes the selected one.
void dynamic_input_options_list(AppState& app, ImDrawList* draw, float left, float bottom, float x, float y);

/// A click at (x, y) on a row of the options list the last frame drew answers the prompt
/// with that option; false when no row is there.
bool choose_dynamic_option_at(AppState& app, float x, float y);

}  // namespace quodra::ui
