// The logic step of each frame, run on the UI thread before the interface is built:
// control requests from other threads, work finishing in the background, autosave and
// the deferred closing of the window.
#pragma once

namespace quodra::ui {

struct AppState;

void app_logic_frame(AppState& app);

}  // namespace quodra::ui
