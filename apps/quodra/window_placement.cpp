#include "window_placement.h"

#include <algorithm>
#include <cmath>

namespace quodra::app {

namespace {
std::uint32_t clamp_u32(double v) { return std::uint32_t(std::clamp(std::round(v), 0.0, 4294967295.0)); }
}  // namespace

Placement place_main_window(IntRect work, int frame_w, int frame_h, double scale) {
  frame_w = std::max(frame_w, 0);
  frame_h = std::max(frame_h, 0);
  Placement p;
  p.inner_width = clamp_u32(std::max(0.85 * work.width - frame_w, kMinInnerWidth * scale));
  p.inner_height = clamp_u32(std::max(0.85 * work.height - frame_h, kMinInnerHeight * scale));
  const double outer_w = double(p.inner_width) + frame_w, outer_h = double(p.inner_height) + frame_h;
  p.outer_x = int(std::lround(work.x + (work.width - outer_w) / 2));
  p.outer_y = int(std::lround(work.y + (work.height - outer_h) / 2));
  return p;
}

}  // namespace quodra::app
