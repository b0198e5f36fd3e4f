// The marks the canvas paints over a view: the view caption at the top left, the
// coordinate axis icon at the bottom left (turned with the view, and interactive on
// the canvas: tooltip, highlight and its menu), and the padlock beside a locked value.
#pragma once

#include <array>

#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

struct AppState;

/// A rectangle on screen in UI points.
struct MarkRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool contains(ScreenPoint p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
};

/// The caption, painted at (left + 10, top + 8), 11.5 points; no control.
inline constexpr const char* kViewCaption = "+  |  Top  |  2D Wireframe";
void draw_view_label(ImDrawList& draw, const MarkRect& rect);
/// Where the caption lies on screen (its text box).
MarkRect view_label_box(const MarkRect& rect);

/// The axis icon in a view rectangle: its origin and the directions of its arms on
/// screen (y down). A twist that is not finite counts as 0.
struct AxisIcon {
  ScreenPoint origin;
  ScreenPoint x_dir, y_dir;
};
inline constexpr float kAxisArm = 60.0f;
AxisIcon axis_icon_geometry(const MarkRect& rect, double twist);
/// Two arms, the square at the origin and the labels "X" and "Y".
void draw_axis_icon(ImDrawList& draw, const MarkRect& rect, double twist);

/// The boxes that sense the pointer over the X arm and the Y arm, labels included.
std::array<MarkRect, 2> ucs_icon_hit_boxes(const MarkRect& rect, double twist);
/// Whether the pointer is over the icon.
bool over_ucs_icon(const MarkRect& rect, double twist, ScreenPoint at);
/// The icon's handling for one frame while it is shown on the canvas window: its two
/// boxes are the window's items "ucs_x" and "ucs_y", with the tooltip and the highlight
/// while the pointer is over one; a click of either button on a box, or Space while a box
/// holds the keyboard focus, or a long touch on a box, opens its menu, whose Hide entry
/// switches the icon off.
void ucs_icon_interaction(AppState& app, const MarkRect& rect, double twist);
/// Whether one of the icon's boxes on the window `region_id` holds the keyboard focus.
bool ucs_icon_focused(unsigned region_id);

/// The padlock centred at (x, y) in the colour; a fully transparent colour draws no shackle.
void draw_lock_glyph(ImDrawList& draw, float x, float y, Rgba colour);

}  // namespace quodra::ui
