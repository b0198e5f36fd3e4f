// The frame of a window that floats over the main window: where it goes, its background
// and border, and the order in which its contents and resize handles come. What shows
// inside (a dock group, or only a header strip) is the caller's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dock/dock_style.h"
#include "dock/screen_rect.h"
#include "ui/docking/dock_widgets.h"

namespace quodra::ui {

/// Above a resizable window's contents, where its top edge is taken to resize it.
inline constexpr float kFloatingResizeStrip = 4.0f;

/// What the resize handles of a floating window take besides its rectangle and bounds.
struct FloatingResizeData {
  dock::ScreenPoint smallest{0, 0};
  dock::ScreenPoint largest{1'000'000, 1'000'000};
  std::string_view id = "window-resize";
  std::string_view label;  ///< the handles' name for control clients
  std::optional<WindowResizeDrag>* drag = nullptr;  ///< kept between frames; required when resizable
  bool enabled = true;
  bool cancel = false;  ///< Escape this frame
};

/// One floating window as the caller wants it this frame.
struct FloatingWindowSpec {
  dock::ScreenRect rect;  ///< where the window wants to be
  FloatingResizeData resize;
  std::string id;  ///< the toolkit window's name
  float opacity = 1.0f;
  /// What the window must stay inside; none: the toolkit's screen.
  std::optional<dock::ScreenRect> bounds;
  /// Resize handles, and a 4-point strip above the contents where the top edge is taken.
  bool resizable = false;
  bool raise = false;  ///< brought in front of the other windows this frame
};

/// The window stands at the record's rectangle kept inside usable bounds: at least 1 × 1,
/// at most the bounds' size, moved back inside. Bounds that are empty, not finite or
/// wider or taller than 1,000,000 points leave the record's rectangle as it is.
struct FloatingWindowResponse {
  bool shown = false;  ///< the window's contents were drawn
  dock::ScreenRect rect;      ///< where the window stands
  dock::ScreenRect contents;  ///< where its contents went
  std::optional<ResizeOutcome> resized;  ///< of the resize handles; none when not resizable
};

/// Draws the window's contents into the given rectangle, on the window's draw list.
using FloatingContents = std::function<void(ImDrawList* draw, const dock::ScreenRect& contents)>;

/// A floating dock group: `contents` draws its move bar and its panels.
FloatingWindowResponse show_floating_group_window(const FloatingWindowSpec& record, const dock::DockStyle& style,
                                                  const FloatingContents& contents);
/// A floating strip holding only a header: `header` draws it.
FloatingWindowResponse show_floating_tab_header_window(const FloatingWindowSpec& record, const dock::DockStyle& style,
                                                       const FloatingContents& header);

}  // namespace quodra::ui
