// Fingers on a touch screen as gestures: the window shell hands over each finger's
// touch, move and lift, and gets a zoom step whenever two fingers are down and one of
// them moved, and a long touch when one finger alone stays still long enough.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

class TouchGesture {
 public:
  /// A finger held this long (seconds) within this many points of where it touched is a
  /// long touch.
  static constexpr double kHoldSeconds = 0.5, kHoldSlop = 8;

  /// A finger touched, moved or was lifted, at (x, y) in interface points, `now` seconds
  /// on the shell's clock. A step comes of a move while exactly two fingers are down,
  /// the first two that touched.
  std::optional<TouchZoomEvent> down(std::int64_t finger, double x, double y, double now = 0);
  std::optional<TouchZoomEvent> moved(std::int64_t finger, double x, double y);
  void up(std::int64_t finger);
  /// The long touch, once, when the only finger down has stayed still for the hold time
  /// and no other finger touched meanwhile; the shell asks at least by `hold_due()`.
  std::optional<LongTouchEvent> held(double now);
  std::optional<double> hold_due() const;
  /// Every finger forgotten (the window lost the focus, the device went away).
  void reset() {
    fingers_.clear();
    hold_.reset();
  }

 private:
  struct Finger {
    std::int64_t id = 0;
    double x = 0, y = 0;
  };
  struct Hold {
    std::int64_t finger = 0;
    double x = 0, y = 0, since = 0;
  };
  std::vector<Finger> fingers_;
  std::optional<Hold> hold_;  // the lone finger that may become a long touch
};

}  // namespace quodra::ui
