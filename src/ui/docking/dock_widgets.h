// The docking library's small widgets on the toolkit: the resize handle behind every
// divider, the eight edge handles of a floating window drawn inside the main window, the
// bar that heads a floating window, and the painters of drop targets, previews and the
// ghost of a dragged group. The arithmetic they share lives in dock/handle_geometry.h;
// these add the toolkit's interaction, cursors and paint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dock/dock_style.h"
#include "dock/handle_geometry.h"
#include "dock/screen_rect.h"

struct ImDrawList;

namespace quodra::ui {

/// How one handle or button took the pointer and the keyboard this frame.
struct HandleResponse {
  bool hovered = false;
  bool dragged = false;  ///< held down
  bool focused = false;
  bool clicked = false;
  bool double_clicked = false;
};

struct ResizeHandleSpec {
  dock::ScreenRect rect;  ///< the visible handle
  std::string_view id;    ///< the toolkit id, within the current id scope
  std::string_view label;  ///< what a screen reader calls it
  /// The quantity it adjusts, which a screen reader reads and may set.
  std::optional<dock::HandleRange> range;
  dock::DockColor hover, active, focus;
  float grab_margin = 3.0f;  ///< the reach beyond the rect along the movement axis
  float step = 8.0f;         ///< per arrow key press
  bool vertical = false;     ///< moves up and down (resizes heights)
  bool invert = false;
};

struct ResizeHandleResult {
  HandleResponse response;
  float change = 0;  ///< points along the axis; 0 when nothing happened
};

/// One handle: a drag moves it by the pointer's movement along its axis; while it holds
/// the focus the two arrow keys of its axis move it one step a frame each (not with Ctrl
/// or Command) and no longer move the focus. A screen reader sees a splitter, which it
/// may step up and down and, with a range, set. Painted in the active, focus or hover
/// colour; shows the resize cursor. A handle with an unusable rect, margin, step or range
/// is inert. `enabled` false senses nothing.
ResizeHandleResult resize_handle(ImDrawList* draw, const ResizeHandleSpec& handle, bool enabled);

/// The resize of a floating window by one of its edge handles, kept between frames.
struct WindowResizeDrag {
  std::uint32_t handle = 0;  ///< toolkit id of the handle dragged
  dock::ResizeAnchor anchor;
};

struct ResizeOutcome {
  std::uint32_t started = 0;  ///< the handle whose drag began this frame, or 0
  bool changed = false;
  dock::ScreenRect rect;  ///< the new rectangle, when changed
  std::vector<HandleResponse> handles;  ///< of the handles laid, in order
  /// The lower-right grip while it is hovered, dragged or focused: the caller paints it
  /// with `paint_resize_grip` once the window's content is drawn.
  std::optional<dock::ScreenRect> grip;
};

/// The eight edge handles of a floating window drawn inside the main window: a drag or
/// the arrow keys (8 points a press, on a focused handle) move the grabbed edges within
/// `bounds` and the size limits; `cancel` (Escape) or the loss of the window's focus ends
/// the drag where the window is. Each handle is listed for control clients under the
/// window's `label`. Laid before the window's content, so that they take the pointer first.
ResizeOutcome resize_handles(std::string_view id, std::string_view label, dock::ScreenPoint smallest,
                             dock::ScreenPoint largest, const dock::ScreenRect& current, const dock::ScreenRect& bounds,
                             std::optional<WindowResizeDrag>& drag, bool enabled, bool cancel);

/// The window shell's word, once a frame after the toolkit's frame began, on whether the
/// operating-system window of the current toolkit context has the keyboard focus. A
/// context that is never told counts as focused.
void report_window_focus(bool focused);
/// True in the frame in which the window of the current toolkit context lost the
/// keyboard focus (the first frame that reports it without the focus after one with it);
/// a second question in the same frame gets the same answer.
bool window_focus_lost();

/// This frame's pointer and keys as a docking drag reads them, in the current context.
struct DragInputSnapshot {
  std::optional<dock::ScreenPoint> pointer;  ///< when known and finite
  bool button_held = false;
  bool primary_released = false;
  bool window_focused = true;  ///< false in the frame the window lost the focus
  bool pointer_gone = false;   ///< the pointer has left the window
  bool escape_pressed = false;
  bool modifier_held = false;  ///< Ctrl or the command key; not Alt or Shift
  /// A finger lifted: the toolkit here delivers no touch events (the window shell turns
  /// touches into gestures of its own), so never.
  bool touch_ended = false;
};
DragInputSnapshot drag_input_snapshot();

struct DockBarSpec {
  std::string title;  ///< empty: none
  std::string_view id;
  bool menu = false;
  bool close = false;
  bool grab_cursor = false;  ///< the hand while the pointer is over the bar
  std::string_view label;        ///< the bar's name in the control channel's element listing; empty: unlisted
  std::string_view menu_label;   ///< likewise for the menu button
  std::string_view close_label;  ///< likewise for the close button
};

struct DockBarStyle {
  dock::DockColor background, title, icon, focus;
  bool mirrored = false;
};

struct DockBarResponses {
  HandleResponse bar;
  std::optional<HandleResponse> menu;
  std::optional<HandleResponse> close;
};

/// The strip heading a floating window: its title cut to the room left by the menu and
/// close buttons at its end (its start when mirrored). Only draws and reports: moving,
/// the menu and closing are the caller's.
DockBarResponses paint_dock_bar(ImDrawList* draw, const DockBarSpec& content, const dock::ScreenRect& bar,
                                const DockBarStyle& style, bool enabled);

/// The text in the current font on one row at most `max_width` wide, cut at a character
/// and ended with "…" when it does not fit; empty when not even that fits.
std::string elided_title(std::string_view text, float max_width);

/// The grip's diagonal, 2 points wide.
void paint_resize_grip(ImDrawList* draw, const dock::ScreenRect& grip, dock::DockColor c);

/// A 2-point outline inside the rectangle, filled first with the colour at 15 % when asked.
void paint_outlined_rect(ImDrawList* draw, const dock::ScreenRect& r, dock::DockColor c, bool filled);
/// Filled with the colour at 8 %, then the 2-point outline: a drop preview.
void paint_tinted_rect(ImDrawList* draw, const dock::ScreenRect& r, dock::DockColor c);

/// The command modifier (Ctrl, or the command key) in the current toolkit context's input.
/// Held during a drag, it keeps the drag from docking: no target is offered.
bool command_held();

/// What a drag shows of where it would drop, in the coordinates it was found in: the
/// place it lands highlighted (none for a tab moved along its own bar), the line among
/// a bar's tabs where it goes, or the thin strip where a new group or dock begins.
struct DropPreview {
  std::optional<dock::ScreenRect> place;
  std::optional<dock::ScreenRect> line;
  std::optional<dock::ScreenRect> strip;
  /// The same preview moved by (dx, dy), for a window whose coordinates start elsewhere.
  DropPreview moved(float dx, float dy) const;
};
void paint_drop_preview(ImDrawList* draw, const DropPreview& p, dock::DockColor accent);

/// The ghost of a dragged group: its outline at `r` and the titles along its top.
void paint_drag_ghost(ImDrawList* draw, const dock::ScreenRect& r, const std::vector<std::string>& titles,
                      dock::DockColor accent, dock::DockColor text, float strip_height);

}  // namespace quodra::ui
