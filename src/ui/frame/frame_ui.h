// The interface build of each frame: the settings applied at frame start, the bars
// from top to bottom, the central area, the notices and the prompts.
#pragma once

namespace quodra::ui {

struct AppState;

void app_ui_frame(AppState& app);

}  // namespace quodra::ui
