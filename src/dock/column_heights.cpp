/*
 * Splits a column's height in passes over one `wish` vector: pick the filling groups, set the
 * wishes, cut unsized groups, cut all open non-filling groups in proportion, then divide the
 * remainder among the filling ones. The order matters, since each pass measures the sum the
 * previous one left. Shrinking a row of lengths is independent of this and repeats a proportional
 * cut until the row fits or nothing can give.
 */
#include "dock/column_heights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace quodra::dock {

namespace {

// A NaN or infinite saved height counts as none, so it never enters the sums.
bool sized(const GroupHeightInput& g) { return g.saved_height && std::isfinite(*g.saved_height); }

// Three choices, each tried only when the one before found nothing: unsized open groups that ask
// to fill, unsized open groups without limits, then the last open group, even if it has a saved
// height. If every group is minimized, nothing fills.
std::vector<bool> filling_groups(std::span<const GroupHeightInput> groups) {
  const std::size_t n = groups.size();
  std::vector<bool> fill(n, false);
  bool any = false;
  for (std::size_t i = 0; i < n; ++i)
    if (!groups[i].minimized && !sized(groups[i]) && groups[i].limits && groups[i].limits->fill > 0.0f)
      fill[i] = any = true;
  if (!any)
    for (std::size_t i = 0; i < n; ++i)
      if (!groups[i].minimized && !sized(groups[i]) && !groups[i].limits) fill[i] = any = true;
  if (!any)
    for (std::size_t i = n; i-- > 0;)
      if (!groups[i].minimized) {
        fill[i] = true;
        break;
      }
  return fill;
}

}  // namespace

std::vector<float> desired_group_heights(std::span<const GroupHeightInput> groups, float T,
                                         const std::vector<bool>& filling) {
  std::vector<float> wish(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    if (g.minimized) {
      wish[i] = T;
    } else if (i < filling.size() && filling[i]) {
      // Zero keeps filling groups out of the sums; their fill wish or floor is added where a pass
      // needs it.
      wish[i] = 0.0f;
    } else {
      float base = sized(g) ? *g.saved_height : g.limits ? g.limits->preferred : g.floor;
      wish[i] = std::max(base, g.floor);
    }
  }
  return wish;
}

std::vector<float> share_column_heights(std::span<const GroupHeightInput> groups, float T, float A) {
  const std::size_t n = groups.size();
  const std::vector<bool> fill = filling_groups(groups);
  std::vector<float> wish = desired_group_heights(groups, T, fill);

  std::vector<float> soft(n), hard(n);
  for (std::size_t i = 0; i < n; ++i) {
    soft[i] = groups[i].minimized ? T : groups[i].floor;
    // The first pass stops at `hard`, which respects the panel minimum; the second may go on down
    // to `soft`.
    hard[i] = groups[i].limits ? std::max(soft[i], groups[i].limits->minimum) : soft[i];
  }
  std::vector<std::size_t> others, unsized, fillers;
  for (std::size_t i = 0; i < n; ++i) {
    if (fill[i]) fillers.push_back(i);
    else if (!groups[i].minimized) {
      others.push_back(i);
      if (!sized(groups[i])) unsized.push_back(i);
    }
  }

  double demand = std::accumulate(wish.begin(), wish.end(), 0.0);
  for (auto i : fillers)
    demand += groups[i].limits ? std::max(groups[i].floor, groups[i].limits->fill) : groups[i].floor;

  if (!unsized.empty()) {
    auto distance = [&](std::size_t i) {
      std::size_t d = n;
      for (auto f : fillers) d = std::min<std::size_t>(d, i > f ? i - f : f - i);
      return d;
    };
    // Stable, so groups equally far from a filling one give way in column order.
    std::stable_sort(unsized.begin(), unsized.end(),
                     [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
    double excess = demand - A;
    for (auto i : unsized) {
      if (!(excess > 0.0)) break;
      double cut = std::min<double>(excess, std::max(wish[i] - hard[i], 0.0f));
      wish[i] = static_cast<float>(wish[i] - cut);
      excess -= cut;
    }
  }

  if (!others.empty()) {
    double over = std::accumulate(wish.begin(), wish.end(), 0.0) - A;
    for (auto i : fillers) over += soft[i];
    double room = 0.0;
    for (auto i : others) room += std::max(wish[i] - soft[i], 0.0f);
    if (over > 0.0 && room > 0.0) {
      // At most 1, so no group drops below its floor. When `over` exceeds `room`, all of `others`
      // land on their floors and the total stays above `A`.
      const double share = std::min(over, room) / room;
      for (auto i : others) wish[i] = static_cast<float>(wish[i] - std::max(wish[i] - soft[i], 0.0f) * share);
    }
  }

  double left = std::max(A - std::accumulate(wish.begin(), wish.end(), 0.0), 0.0);
  std::vector<float> floors;
  for (auto i : fillers) floors.push_back(soft[i]);
  std::sort(floors.begin(), floors.end(), std::greater<>());
  std::size_t k = floors.size();
  for (float f : floors) {
    // A floor above the equal share is set aside and the rest divided again: 300 left with floors
    // 200, 40 and 40 gives 200 > 100, then 100 / 2 = 50 for each of the other two.
    if (k < 2 || !(f > left / static_cast<double>(k))) break;
    left -= f;
    --k;
  }
  const double per = left / static_cast<double>(std::max<std::size_t>(k, 1));
  for (auto i : fillers) wish[i] = std::max(static_cast<float>(per), soft[i]);
  return wish;
}

std::vector<float> shrink_lengths_to_fit(std::span<const ShrinkItem> items, float L) {
  std::vector<float> len;
  len.reserve(items.size());
  for (const auto& it : items) len.push_back(it.length);
  for (std::size_t round = 0; round < items.size(); ++round) {
    double total = std::accumulate(len.begin(), len.end(), 0.0);
    if (total <= L) break;
    double shrinkable = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].minimum && len[i] > *items[i].minimum) shrinkable += len[i];
    if (shrinkable <= 0.0) break;
    // Lengths that cannot shrink are taken off first: total 200, of which 100 is shrinkable, into
    // 120 gives (120 - 100) / 100 = 0.2. Items stopped by their minimum leave a remainder for the
    // next round.
    const double factor = std::max((L - (total - shrinkable)) / shrinkable, 0.0);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].minimum && len[i] > *items[i].minimum)
        len[i] = std::max(static_cast<float>(len[i] * factor), *items[i].minimum);
  }
  return len;
}

}  // namespace quodra::dock
