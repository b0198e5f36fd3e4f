// Where a dock window that lives in an operating-system window of its own may go: its
// rectangle brought into range, the monitor it belongs to, moved back onto a monitor
// when too little of it (or of its top strip) can be seen, put back on a remembered
// monitor that moved, changed size or is gone, and which of the program's windows lies
// under a screen point while something is dragged between them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dock/dock_model.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

inline constexpr DockRect kDefaultNativeRect{0, 0, 420, 320};
inline constexpr float kNativeCoordLimit = 100000;
inline constexpr float kNativeMinWidth = 160, kNativeMinHeight = 100, kNativeMaxExtent = 16384;

/// Non-finite components take their default (0, 0, 420, 320); x and y are clamped to
/// ±100,000, the width to 160…16,384 and the height to 100…16,384.
DockRect sanitize_window_rect(const DockRect& r);

/// A monitor whose rectangle can be used for placement.
bool usable_monitor(const Monitor& m);

/// Enough of the window (40 points across, or all of a narrower one) and of its top
/// strip (9 of its 18 points) lies on the monitor for it to be seen and grabbed.
bool visible_enough(const DockRect& r, const DockRect& monitor);

/// The usable monitor holding the rectangle's centre, else the nearest one (the earlier
/// on ties); none without usable monitors.
std::optional<Monitor> monitor_for_rect(const std::vector<Monitor>& monitors, const DockRect& r);

/// The rectangle, sanitised, moved into its monitor when it is not visible enough on any.
DockRect keep_window_visible(const DockRect& r, const std::vector<Monitor>& monitors);

/// Where a window restored from the saved layout opens: on its remembered monitor (found
/// by name, else by rectangle) keeping its relative place there, on the main window's
/// monitor when the remembered one is gone, or, with no monitors reported, inside the
/// tile of the remembered monitor size that holds the main window's centre.
DockRect place_native_window(const DockRect& r, const std::optional<Monitor>& remembered,
                             const std::vector<Monitor>& monitors, const std::optional<ScreenRect>& main_window,
                             const std::optional<MonitorSize>& remembered_size);

struct NativeArea {
  std::uint64_t id = 0;
  ScreenRect rect;
};

struct AreaHit {
  std::optional<std::uint64_t> id;  ///< none for the main window
  ScreenPoint local;                ///< the point relative to the area's top-left corner
  friend bool operator==(const AreaHit&, const AreaHit&) = default;
};

/// The area under `p`: the first `above_main` areas are tried before the main window's,
/// the rest after it; `skip` (the window being dragged) is never hit.
std::optional<AreaHit> area_at_point(ScreenPoint p, const std::vector<NativeArea>& areas, std::size_t above_main,
                                     const std::optional<ScreenRect>& main_area, std::optional<std::uint64_t> skip);

}  // namespace quodra::dock
