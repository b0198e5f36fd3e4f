// Where the main window opens: 0.85 of the monitor's work area (never below the minimum
// size at the monitor's scale), centred in it.
#pragma once

#include <cstdint>

#include "ui/shell/window_frame.h"

namespace quodra::app {

struct IntRect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct Placement {
  std::uint32_t inner_width = 0, inner_height = 0;
  int outer_x = 0, outer_y = 0;
};

inline constexpr int kMinInnerWidth = ui::kMinWindowWidth, kMinInnerHeight = ui::kMinWindowHeight;

/// `frame_w`/`frame_h`: outer size minus inner size (not below 0); `scale`: dots per
/// inch over 96.
Placement place_main_window(IntRect work_area, int frame_w, int frame_h, double scale);

}  // namespace quodra::app
