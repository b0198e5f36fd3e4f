// Where given objects occur in a long list of records that each begin with an object's
// handle (display records, picked items): a sorted index kept between calls answers
// each handle by binary search.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quodra::ui {

/// The caller's cache: valid for the record list named by `key` (its generation, say).
struct HandlePositionCache {
  bool valid = false;
  std::uint64_t key = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> index;  ///< (handle, position), by handle, then position
};

/// The positions in `record_handles` (the first member of each record, in record order)
/// of every query handle, grouped by query handle in query order, each group ascending;
/// a handle asked twice answers twice. The index is rebuilt when `key` changes.
std::vector<std::uint64_t> handle_position_lookup(HandlePositionCache& cache, std::uint64_t key,
                                                  std::span<const std::uint64_t> record_handles,
                                                  std::span<const std::uint64_t> query);

}  // namespace quodra::ui
