// What the control channel reads of the canvas and asks of it: the rectangle, the
// mapping between window points and the drawing, the cursor, and the canvas's part of
// the inspection report.
#pragma once

namespace quodra::ui {

struct AppState;

/// Fills the control channel's canvas slots of the application state.
void link_canvas_to_control(AppState& app);

}  // namespace quodra::ui
