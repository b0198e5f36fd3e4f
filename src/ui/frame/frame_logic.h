// The logic step of each frame, run on the UI thread before the interface is built:
// control requests from other threads, work finishing in the background, autosave and
// the deferred closing of the window.
#pragma once

#include <chrono>

namespace quodra::ui {

struct AppState;

void app_logic_frame(AppState& app);

/// How long a running LISP evaluation may go on in one frame: 200 ms while the window
/// is minimized or hidden, else what the last interface build left of 30 ms, at least 4.
std::chrono::microseconds lisp_frame_budget(bool window_hidden, double ui_build_ms);

}  // namespace quodra::ui
