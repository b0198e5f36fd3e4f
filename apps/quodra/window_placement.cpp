/*
 * Computes the main window's opening rectangle from plain numbers, without calling the window
 * system. A remembered window is matched to a work area and fitted into it axis by axis; without
 * one, a default size is centred. Sizes are inner sizes, while the fit to a work area counts the
 * frame as well, so the frame's widths are added or taken off at each step.
 */
#include "window_placement.h"

#include <algorithm>
#include <cmath>

namespace quodra::app {

namespace {
// Clamping before the conversion matters, because converting a double outside the target's range
// is undefined.
std::uint32_t clamp_u32(double v) { return std::uint32_t(std::clamp(std::round(v), 0.0, 4294967295.0)); }

std::int64_t overlap(const IntRect& a, const IntRect& b) {
  // The edges are summed in 64 bits, so a rectangle near the int limits can't overflow.
  const std::int64_t w = std::min<std::int64_t>(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width) - std::max(a.x, b.x);
  const std::int64_t h = std::min<std::int64_t>(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height) - std::max(a.y, b.y);
  // Rectangles that only touch, or lie apart, count as 0 and not as a negative or falsely positive
  // product.
  return w > 0 && h > 0 ? w * h : 0;
}

bool holds(const IntRect& area, std::int64_t x, std::int64_t y) {
  return x >= area.x && x < std::int64_t(area.x) + area.width && y >= area.y && y < std::int64_t(area.y) + area.height;
}

// One axis of a remembered window in its work area: the size shrunk to what fits beside
// the frame (not below the minimum), the start kept so that the outer edges stay inside.
std::pair<int, int> fit(int start, int size, int area_start, int area_size, int frame_before, int frame_after,
                        int minimum, bool centre) {
  // With an area of 0 to 1920, frames of 8 and a minimum of 640, a start of 1500 and size of 800
  // give room 1904 and a highest start of 1112; the outer edge then ends at exactly 1920.
  const int room = area_size - frame_before - frame_after;
  size = std::clamp(size, minimum, std::max(minimum, room));
  // If the minimum exceeds the room, highest falls back to lowest, which keeps the clamp's bounds
  // in order and pins the window to the near edge.
  const int lowest = area_start + frame_before, highest = std::max(lowest, area_start + area_size - frame_after - size);
  if (centre) return {lowest + int(std::lround((room - size) / 2.0)), size};
  return {std::clamp(start, lowest, highest), size};
}

}  // namespace

const IntRect* work_area_holding(std::span<const IntRect> areas, const IntRect& r) {
  const std::int64_t cx = std::int64_t(r.x) + r.width / 2, cy = std::int64_t(r.y) + r.height / 2;
  for (const IntRect& a : areas)
    if (holds(a, cx, cy)) return &a;
  const IntRect* best = nullptr;
  // Starting at 0 with a strict comparison returns null when nothing overlaps and keeps the
  // earlier area on a tie.
  std::int64_t most = 0;
  for (const IntRect& a : areas)
    if (const std::int64_t o = overlap(a, r); o > most) most = o, best = &a;
  return best;
}

Placement place_main_window(IntRect work, int frame_w, int frame_h, double scale) {
  frame_w = std::max(frame_w, 0);
  frame_h = std::max(frame_h, 0);
  Placement p;
  // For a work area 1920 wide and a frame of 16 this gives 1632 - 16 = 1616, unless the scaled
  // minimum is larger; the outer width of 1632 then starts 144 in.
  p.inner_width = clamp_u32(std::max(0.85 * work.width - frame_w, kMinInnerWidth * scale));
  p.inner_height = clamp_u32(std::max(0.85 * work.height - frame_h, kMinInnerHeight * scale));
  const double outer_w = double(p.inner_width) + frame_w, outer_h = double(p.inner_height) + frame_h;
  p.outer_x = int(std::lround(work.x + (work.width - outer_w) / 2));
  p.outer_y = int(std::lround(work.y + (work.height - outer_h) / 2));
  return p;
}

std::optional<MainWindowPlace> main_window_placement(std::span<const IntRect> work_areas,
                                                     const std::optional<RememberedWindow>& remembered,
                                                     FrameSize frame, double scale,
                                                     const std::optional<IntRect>& window) {
  if (work_areas.empty()) return std::nullopt;
  frame = {std::max(frame.left, 0), std::max(frame.top, 0), std::max(frame.right, 0), std::max(frame.bottom, 0)};
  if (!remembered) {
    const IntRect* on = window ? work_area_holding(work_areas, *window) : nullptr;
    const Placement p = place_main_window(on ? *on : work_areas.front(), frame.left + frame.right,
                                          frame.top + frame.bottom, scale);
    // Adding the left and top frame turns the outer corner into the inner one. The cap at 2^30
    // keeps the unsigned sizes within int.
    return MainWindowPlace{{p.outer_x + frame.left, p.outer_y + frame.top, int(std::min<std::uint32_t>(p.inner_width, 1 << 30)),
                            int(std::min<std::uint32_t>(p.inner_height, 1 << 30))},
                           std::nullopt};
  }
  const IntRect& r = remembered->inner;
  const IntRect* on = work_area_holding(work_areas, r);
  const IntRect& area = on ? *on : work_areas.front();
  const bool gone = on == nullptr;
  const auto [x, width] = fit(r.x, r.width, area.x, area.width, frame.left, frame.right, kMinInnerWidth, gone);
  const auto [y, height] = fit(r.y, r.height, area.y, area.height, frame.top, frame.bottom, kMinInnerHeight, gone);
  MainWindowPlace place{{x, y, width, height}, std::nullopt};
  // The fitted rectangle is kept beside it as the place to restore to.
  if (remembered->maximized) place.maximized = area;
  return place;
}

}  // namespace quodra::app
