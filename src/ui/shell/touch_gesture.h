// Two fingers on a touch screen as one zoom gesture: the window shell hands over each
// finger's touch, move and lift, and gets a zoom step whenever two fingers are down and
// one of them moved.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

class TouchGesture {
 public:
  /// A finger touched, moved or was lifted, at (x, y) in interface points. A step
  /// comes of a move while exactly two fingers are down, the first two that touched.
  std::optional<TouchZoomEvent> down(std::int64_t finger, double x, double y);
  std::optional<TouchZoomEvent> moved(std::int64_t finger, double x, double y);
  void up(std::int64_t finger);
  /// Every finger forgotten (the window lost the focus, the device went away).
  void reset() { fingers_.clear(); }

 private:
  struct Finger {
    std::int64_t id = 0;
    double x = 0, y = 0;
  };
  std::vector<Finger> fingers_;
};

}  // namespace quodra::ui
