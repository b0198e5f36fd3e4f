/*
 * Reduces a frame's raw wheel events to one scroll in points and one zoom factor, and writes the
 * scroll into the toolkit's input state. apply_instant_scroll builds on wheel_scroll_and_zoom and
 * converts its points back to wheel lines; it leaves the zoom factor unused.
 */
#include "ui/shell/wheel_input.h"

#include <imgui.h>

#include <cmath>

namespace quodra::ui {

namespace {

// One shared key is enough, and a set that names no key matches nothing.
bool matches(const WheelModifiers& set, const Modifiers& held) {
  return (set.alt && held.alt) || (set.ctrl && held.ctrl) || (set.shift && held.shift) ||
         (set.command && (held.ctrl || held.super));
}

}  // namespace

WheelScrollZoom wheel_scroll_and_zoom(std::span<const RawEvent> events, const WheelOptions& options,
                                      double screen_height) {
  // The sums start from -0, the neutral element of addition: a frame without wheel
  // movement gives -0, and any movement, +0 included, gives itself.
  WheelScrollZoom out{.scroll_x = -0.0, .scroll_y = -0.0};
  double zoom_sum = 0;
  for (const RawEvent& e : events) {
    const auto* w = std::get_if<ScrollEvent>(&e);
    if (!w) continue;
    const double unit = w->unit == WheelUnit::Points ? 1.0 : w->unit == WheelUnit::Lines ? options.line_points
                                                                                          : screen_height;
    const double dx = w->dx * unit, dy = w->dy * unit;
    // Tested before the scroll directions, so with the default options Ctrl and Shift together
    // zoom.
    if (matches(options.zoom, w->modifiers)) {
      zoom_sum += dx + dy;
      continue;
    }
    const bool across = matches(options.horizontal, w->modifiers), down = matches(options.vertical, w->modifiers);
    if (across && !down) {
      out.scroll_x += dx + dy;
    } else if (down && !across) {
      out.scroll_y += dx + dy;
    } else {
      out.scroll_x += dx;
      out.scroll_y += dy;
    }
  }
  // One line of 40 points at speed 1/200 gives e^0.2, about 1.22; an overflow to infinity or an
  // underflow to zero falls back to 1 below.
  const double zoom = std::exp(zoom_sum * options.zoom_speed);
  out.zoom = std::isnormal(zoom) && zoom > 0 ? zoom : 1.0;
  // One bad axis clears both, so a finite sideways scroll is lost with it.
  if (!std::isfinite(out.scroll_x) || !std::isfinite(out.scroll_y)) out.scroll_x = out.scroll_y = 0;
  return out;
}

void apply_instant_scroll(ImGuiIO& io, std::span<const RawEvent> events, const WheelOptions& options,
                          double screen_height) {
  const WheelScrollZoom w = wheel_scroll_and_zoom(events, options, screen_height);
  // A line size of zero, below zero or NaN fails this test and is replaced, which keeps the
  // division finite and the direction unchanged.
  const double lines = options.line_points > 0 ? options.line_points : 1.0;
  const float across = float(w.scroll_x / lines), down = float(w.scroll_y / lines);
  // Both fields are assigned, not added to, so earlier amounts vanish; under Shift the `down` part
  // is dropped.
  if (io.KeyShift) {
    io.MouseWheel = across;
    io.MouseWheelH = 0;
  } else {
    io.MouseWheel = down;
    io.MouseWheelH = across;
  }
}

}  // namespace quodra::ui
