#include "ui/shell/touch_gesture.h"

#include <algorithm>
#include <cmath>

namespace quodra::ui {

namespace {

// Below this spread (in points) the fingers are too close for their distance to measure
// a zoom: one finger's jitter would be a large factor.
constexpr double kMinSpread = 4;

}  // namespace

std::optional<TouchZoomEvent> TouchGesture::down(std::int64_t finger, double x, double y) {
  up(finger);
  fingers_.push_back({finger, x, y});
  return std::nullopt;
}

std::optional<TouchZoomEvent> TouchGesture::moved(std::int64_t finger, double x, double y) {
  auto it = std::ranges::find(fingers_, finger, &Finger::id);
  if (it == fingers_.end() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  // With a third finger down there is no gesture; two make it.
  if (fingers_.size() != 2) {
    it->x = x, it->y = y;
    return std::nullopt;
  }
  const Finger& other = fingers_[it == fingers_.begin() ? 1 : 0];
  const double before = std::hypot(it->x - other.x, it->y - other.y);
  const double after = std::hypot(x - other.x, y - other.y);
  it->x = x, it->y = y;
  if (before < kMinSpread || after < kMinSpread) return std::nullopt;
  return TouchZoomEvent{after / before, (x + other.x) / 2, (y + other.y) / 2};
}

void TouchGesture::up(std::int64_t finger) { std::erase_if(fingers_, [&](const Finger& f) { return f.id == finger; }); }

}  // namespace quodra::ui
