#include "ui/shell/touch_gesture.h"

#include <algorithm>
#include <cmath>

namespace quodra::ui {

namespace {

// Below this spread (in points) the fingers are too close for their distance to measure
// a zoom: one finger's jitter would be a large factor.
constexpr double kMinSpread = 4;

}  // namespace

std::optional<TouchZoomEvent> TouchGesture::down(std::int64_t finger, double x, double y, double now) {
  up(finger);
  fingers_.push_back({finger, x, y});
  // A second finger makes it no long touch, even once it is lifted again.
  hold_.reset();
  if (fingers_.size() == 1 && std::isfinite(x) && std::isfinite(y) && std::isfinite(now))
    hold_ = Hold{finger, x, y, now};
  return std::nullopt;
}

std::optional<TouchZoomEvent> TouchGesture::moved(std::int64_t finger, double x, double y) {
  auto it = std::ranges::find(fingers_, finger, &Finger::id);
  if (it == fingers_.end() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  if (hold_ && hold_->finger == finger && std::hypot(x - hold_->x, y - hold_->y) > kHoldSlop) hold_.reset();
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

void TouchGesture::up(std::int64_t finger) {
  std::erase_if(fingers_, [&](const Finger& f) { return f.id == finger; });
  if (hold_ && hold_->finger == finger) hold_.reset();
}

std::optional<LongTouchEvent> TouchGesture::held(double now) {
  if (!hold_ || !(now - hold_->since >= kHoldSeconds)) return std::nullopt;
  const LongTouchEvent touch{hold_->x, hold_->y};
  hold_.reset();  // once per touch
  return touch;
}

std::optional<double> TouchGesture::hold_due() const {
  if (!hold_) return std::nullopt;
  return hold_->since + kHoldSeconds;
}

}  // namespace quodra::ui
