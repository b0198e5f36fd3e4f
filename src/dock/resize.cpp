/*
 * Moves a boundary in a row of items by taking length from one side and giving it to the neighbour
 * on the other, and turns a laid-out first length into a split size. The allowed range comes
 * first, from the room the items have towards their limits; a requested move is clamped to it and
 * then shared out on a copy of the lengths.
 */
#include "dock/resize.h"

#include <algorithm>
#include <cmath>

#include "dock/screen_rect.h"

namespace quodra::dock {
namespace {

// An item already below its minimum counts as no room; a negative value would reduce what the
// items beside it can give.
float shrink_room(const ResizeItem& i) {
  const float r = i.length - i.min;
  return r > 0 ? r : 0;
}
float grow_room(const ResizeItem& i) {
  const float r = i.max - i.length;
  return r > 0 ? r : 0;
}

}  // namespace

std::pair<float, float> split_delta_range(std::span<const ResizeItem> items, std::size_t k) {
  const std::size_t n = items.size();
  if (n == 0) return {0.0f, 0.0f};
  const std::size_t last_near = std::min(k, n - 1);
  float near_shrink = -0.0f;
  for (std::size_t i = 0; i <= last_near; ++i) near_shrink += shrink_room(items[i]);
  const float near_grow = grow_room(items[last_near]);
  float far_shrink = 0, far_grow = 0;
  if (k + 1 < n) {
    far_shrink = -0.0f;
    for (std::size_t i = k + 1; i < n; ++i) far_shrink += shrink_room(items[i]);
    far_grow = grow_room(items[k + 1]);
  }
  // A move is bounded by what one whole side can give and what the single neighbour across the
  // boundary can take. Three items of 100 with limits 20 and 1000 and k = 0 give -min(80, 900) and
  // min(160, 900), so -80 to 160.
  return {-nan_min(near_shrink, far_grow), nan_min(far_shrink, near_grow)};
}

std::vector<float> resize_at_split(std::span<const ResizeItem> items, std::size_t k, float delta) {
  std::vector<float> out;
  for (const auto& i : items) out.push_back(i.length);
  if (!std::isfinite(delta)) return out;
  const auto [lower, upper] = split_delta_range(items, k);
  float h = std::clamp(delta, lower, upper);
  std::vector<std::size_t> shrink;
  std::optional<std::size_t> grow;
  if (h > 0) {
    for (std::size_t i = k + 1; i < items.size(); ++i) shrink.push_back(i);
    grow = k;
  } else {
    // Walks from item k back to item 0; the cap keeps the start inside the row when k is too
    // large.
    for (std::size_t i = std::min(k + 1, items.size()); i-- > 0;) shrink.push_back(i);
    grow = k + 1;
    h = std::fabs(h);
  }
  float rest = h;
  for (std::size_t i : shrink) {
    if (rest <= 0) break;
    const float take = std::min(rest, shrink_room(items[i]));
    out[i] -= take;
    rest -= take;
  }
  // Adding only what was really taken keeps the total. After the last item there is no item k + 1
  // to grow, and the range has already brought h to zero.
  if (*grow < items.size()) out[*grow] += h - rest;
  return out;
}

std::optional<SplitSize> split_size_for(SizeKind kind, float first, float total) {
  if (!(std::isfinite(total) && total > 0) || !std::isfinite(first)) return std::nullopt;
  // Clamping first keeps a FixedSecond size from going negative: 150 out of 100 gives 0, not -50.
  const float v = std::clamp(first, 0.0f, total);
  switch (kind) {
    case SizeKind::Ratio: return SplitSize{kind, std::clamp(v / total, 0.0f, 1.0f)};
    case SizeKind::FixedFirst: return SplitSize{kind, v};
    case SizeKind::FixedSecond: return SplitSize{kind, total - v};
  }
  return std::nullopt;
}

void record_split_size(const NodePath& path, SizeKind kind, float first, float total,
                       std::vector<SplitSizeRecord>& records) {
  if (auto s = split_size_for(kind, first, total)) records.push_back({path, *s});
}

}  // namespace quodra::dock
