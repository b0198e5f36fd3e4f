// The mouse wheel read from the frame's raw events rather than from the toolkit's sum:
// which events scroll across, which down, which zoom (by the modifier keys held with
// each), how far a line or a page goes, and the zoom factor of those that zoom. While
// animations are off the toolkit is handed this scroll in place of its own.
#pragma once

#include <span>

#include "ui/shell/raw_input.h"

struct ImGuiIO;

namespace quodra::ui {

/// Modifier keys a wheel option names; `command` is the platform's command key (Ctrl
/// here), matched by Ctrl or the Super key.
struct WheelModifiers {
  bool alt = false, ctrl = false, shift = false, command = false;
};

/// How the toolkit reads the wheel.
struct WheelOptions {
  double line_points = 50;         ///< the scroll of one wheel line
  double zoom_speed = 1.0 / 200;   ///< per point of wheel movement that zooms
  WheelModifiers zoom{.command = true};
  WheelModifiers horizontal{.shift = true};
  WheelModifiers vertical{.alt = true};
};

/// The frame's scroll in points and the zoom factor of its wheel movement.
struct WheelScrollZoom {
  double scroll_x = 0, scroll_y = 0;
  double zoom = 1;
};

/// The wheel events of the frame in order: a line counts `line_points`, a page the
/// screen's height. Those with the zoom modifiers zoom, by e to the power of their sum
/// times the zoom speed (1 when that is not a normal positive number); the others scroll,
/// across or down as their modifiers say (both or neither: each axis its own way). A
/// scroll that is not finite is none.
WheelScrollZoom wheel_scroll_and_zoom(std::span<const RawEvent> events, const WheelOptions& options,
                                      double screen_height);

/// Puts the frame's scroll in place of the wheel amounts the toolkit would scroll by (in
/// its lines), so that nothing is left to smooth over later frames and the zooming
/// events scroll nothing. The toolkit turns a vertical wheel into a horizontal scroll
/// while Shift is down, so a scroll across is handed over as vertical then.
void apply_instant_scroll(ImGuiIO& io, std::span<const RawEvent> events, const WheelOptions& options,
                          double screen_height);

}  // namespace quodra::ui
