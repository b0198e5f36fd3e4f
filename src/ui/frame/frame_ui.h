// The interface build of each frame: the settings applied at frame start, the bars
// from top to bottom, the central area, the notices and the prompts.
#pragma once

#include <cstdint>

namespace quodra::ui {

struct AppState;

void app_ui_frame(AppState& app);

/// Moves what the toolkit remembers of each edge strip's window (position, size, collapse)
/// from the id of the strip's name alone to the id of its name within the area `area_id`,
/// where the strip looks it up; a strip whose two ids are equal keeps its state as it is.
void rekey_strip_state(std::uint32_t area_id);

}  // namespace quodra::ui
