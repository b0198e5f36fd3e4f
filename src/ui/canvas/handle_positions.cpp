/*
 * Keeps (handle, position) pairs sorted by handle in the caller's cache, so a binary search finds
 * the first pair of each queried handle and a short walk reads the rest of its run.
 */
#include "ui/canvas/handle_positions.h"

#include <algorithm>

namespace quodra::ui {

std::vector<std::uint64_t> handle_position_lookup(HandlePositionCache& cache, std::uint64_t key,
                                                  std::span<const std::uint64_t> record_handles,
                                                  std::span<const std::uint64_t> query) {
  // An empty query returns before the cache is touched, even under a new key.
  if (query.empty()) return {};
  // Only the key is compared: a changed list passed under the old key is still answered from the
  // old index.
  if (!cache.valid || cache.key != key) {
    cache.index.clear();
    cache.index.reserve(record_handles.size());
    for (std::size_t i = 0; i < record_handles.size(); ++i) cache.index.emplace_back(record_handles[i], i);
    // Pairs are made in position order, so a stable sort by handle keeps equal handles
    // in ascending position.
    std::ranges::stable_sort(cache.index, {}, &std::pair<std::uint64_t, std::uint64_t>::first);
    cache.valid = true;
    cache.key = key;
  }
  std::vector<std::uint64_t> positions;
  for (const std::uint64_t handle : query) {
    auto it = std::ranges::lower_bound(cache.index, handle, {}, &std::pair<std::uint64_t, std::uint64_t>::first);
    for (; it != cache.index.end() && it->first == handle; ++it) positions.push_back(it->second);
  }
  return positions;
}

}  // namespace quodra::ui
