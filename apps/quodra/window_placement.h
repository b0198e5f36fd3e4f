// Where the main window opens. On a first start: 0.85 of the work area of the monitor it
// was made on (never below the minimum size at the monitor's scale), centred in it. After that where
// the user left it, kept on a monitor that is still there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ui/shell/window_frame.h"

namespace quodra::app {

struct IntRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const IntRect&, const IntRect&) = default;
};
struct Placement {
  std::uint32_t inner_width = 0, inner_height = 0;
  int outer_x = 0, outer_y = 0;
};

inline constexpr int kMinInnerWidth = ui::kMinWindowWidth, kMinInnerHeight = ui::kMinWindowHeight;

/// The work area a window is on: the one holding its centre, else the one it overlaps
/// most; none when it lies on none of them.
const IntRect* work_area_holding(std::span<const IntRect> areas, const IntRect& window);

/// `frame_w`/`frame_h`: outer size minus inner size (not below 0); `scale`: dots per
/// inch over 96.
Placement place_main_window(IntRect work_area, int frame_w, int frame_h, double scale);

/// The system frame's widths around the window's content.
struct FrameSize {
  int left = 0, top = 0, right = 0, bottom = 0;
};

/// The main window as the last run left it: its inner rectangle on the screen (the one
/// it restores to, when it was maximized).
struct RememberedWindow {
  IntRect inner;
  bool maximized = false;
};

/// The main window's first place: its inner rectangle on the screen and, for a window
/// that opens maximized, the work area it fills (it restores to the rectangle).
struct MainWindowPlace {
  IntRect inner;
  std::optional<IntRect> maximized;
  friend bool operator==(const MainWindowPlace&, const MainWindowPlace&) = default;
};

/// The first place on the monitors' work areas (the primary first; none without one).
/// Without a remembered window, `place_main_window` on the monitor that holds `window`
/// (the window as the system made it, when it exists yet), else the primary. A remembered window
/// goes back to the monitor that holds its centre, else the one it overlaps most, kept
/// whole inside that work area (shrunk to fit, never below the minimum size); one left
/// on a monitor that is gone opens with its size centred on the primary. A maximized one
/// fills the work area of that monitor.
std::optional<MainWindowPlace> main_window_placement(std::span<const IntRect> work_areas,
                                                     const std::optional<RememberedWindow>& remembered,
                                                     FrameSize frame, double scale,
                                                     const std::optional<IntRect>& window = std::nullopt);

}  // namespace quodra::app
