/*
 * Finds where one split's divider meets dividers of the other axis laid out below it, and gives a
 * drag square for each, in input order.
 */
#include "dock/split_intersections.h"

#include <algorithm>

namespace quodra::dock {

std::vector<SplitIntersection> split_intersections(const ScreenRect& divider, SplitAxis axis,
                                                   const ScreenRect& split_rect, std::span<const SplitHandle> below,
                                                   float gap) {
  std::vector<SplitIntersection> out;
  const float h = std::max(3 * gap, 12.0f) / 2;
  for (const SplitHandle& other : below) {
    if (other.axis == axis) continue;
    const ScreenRect& r = other.rect;
    // One point of slack counts as touching: a right edge at 490 reaches 491, short of a divider
    // starting at 498.
    const bool touches = r.min_x - 1 <= divider.max_x && r.max_x + 1 >= divider.min_x && r.min_y - 1 <= divider.max_y &&
                         r.max_y + 1 >= divider.min_y;
    if (!touches) continue;
    // For a 498..502 divider crossing one at 298..302, the centre is (500, 300).
    const float x = axis == SplitAxis::Horizontal ? (divider.min_x + divider.max_x) / 2 : (r.min_x + r.max_x) / 2;
    const float y = axis == SplitAxis::Horizontal ? (r.min_y + r.max_y) / 2 : (divider.min_y + divider.max_y) / 2;
    const ScreenRect square{std::max(x - h, split_rect.min_x), std::max(y - h, split_rect.min_y),
                            std::min(x + h, split_rect.max_x), std::min(y + h, split_rect.max_y)};
    out.push_back({other.path, square});
  }
  return out;
}

}  // namespace quodra::dock
