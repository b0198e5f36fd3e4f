// A point on the screen in interface points, and one in drawing units: what the painters
// and the canvas's mapping between the two share.
#pragma once

namespace quodra::ui {

struct ScreenPoint {
  float x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
struct WorldPoint {
  double x = 0, y = 0;
  friend bool operator==(const WorldPoint&, const WorldPoint&) = default;
};

}  // namespace quodra::ui
