// The frames of the small areas that float over the drawing: the bars (reference edit,
// Block Editor, drawing compare, assistant banner), the progress notices and the popup
// framed tool lists. The owner places the area and hands over its colours and content;
// these draw the frame around the content once a frame and give back the area's box.
#pragma once

#include <functional>
#include <string_view>

#include "ui/look/theme.h"

namespace quodra::ui {

/// Where an area floats: its toolkit id and the window point its pivot (0..1 of its
/// size on each axis) is placed at.
struct OverlayPlacement {
  std::string_view id;
  float x = 0, y = 0;
  float pivot_x = 0, pivot_y = 0;
};

/// What the area drew this frame: its box in window points (as laid out last frame on
/// the first one) and whether the pointer is over it.
struct OverlayResponse {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool hovered = false;
};

/// The frame's shape: inner margins, corner radius and border width, in points.
struct OverlayFrameStyle {
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  float rounding = 0;
  float border = 0;
  friend bool operator==(const OverlayFrameStyle&, const OverlayFrameStyle&) = default;
};
enum class OverlayFrameKind : unsigned char { Bar, Notice };
/// Bars: 6 points of margin on every side, radius 4; notices: 18 left and right, 12 top
/// and bottom, radius 6; both with a 1-point border.
OverlayFrameStyle overlay_frame_style(OverlayFrameKind kind);

/// The painter's opacity inside a disabled area: `opacity` × `disabled_alpha` held to
/// 0..1; an alpha that is not a finite number leaves the opacity as it is.
float disabled_opacity(float opacity, float disabled_alpha);

/// A bar: a foreground area that does not move, framed in `fill` with a 1-point border
/// in `border` (both read now). While `disabled`, the whole area, frame included, is
/// dimmed by the style's disabled alpha and its widgets do not react. Needs a frame.
OverlayResponse show_overlay_bar_area(const OverlayPlacement& at, const Rgba& border, const Rgba& fill, bool disabled,
                                      const std::function<void()>& content);
/// A progress notice: as a bar, with the notice's wider margins and rounder corners;
/// never disabled.
OverlayResponse show_notice_area(const OverlayPlacement& at, const Rgba& border, const Rgba& fill,
                                 const std::function<void()>& content);
/// A tool list in the toolkit's standard popup frame (menu margins and radius, window
/// fill and border of the current style).
OverlayResponse show_popup_framed_area(const OverlayPlacement& at, const std::function<void()>& content);

}  // namespace quodra::ui
