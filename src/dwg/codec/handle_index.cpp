/*
 * Keeps handles and places in two parallel arrays of a power-of-two length, so a mask can wrap
 * each probe.
 */
#include "dwg/codec/handle_index.h"

#include <algorithm>
#include <bit>

namespace quodra::dwg {

void HandleIndex::reserve(std::size_t n) {
  // At most half full, so that a miss ends after a few slots.
  const std::size_t want = std::bit_ceil(std::max<std::size_t>(16, 2 * n));
  if (want <= keys_.size()) return;
  std::vector<std::uint64_t> keys = std::move(keys_);
  std::vector<std::size_t> places = std::move(places_);
  keys_.assign(want, 0);
  places_.assign(want, 0);
  // Keeps log2(want) top bits of the product: 16 slots give a shift of 60 and homes 0 to 15.
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(want));
  size_ = 0;
  for (std::size_t s = 0; s < keys.size(); ++s)
    if (keys[s] != 0) insert(keys[s], places[s]);
}

// reserve doubles its argument, so passing the current length doubles the table; an empty one gets
// 16 slots.
void HandleIndex::grow() { reserve(keys_.size()); }

bool HandleIndex::insert(std::uint64_t handle, std::size_t place) {
  if (handle == 0) return false;
  if (2 * (size_ + 1) > keys_.size()) grow();
  for (std::size_t s = home(handle);; s = (s + 1) & mask()) {
    if (keys_[s] == handle) return false;
    if (keys_[s] == 0) {
      keys_[s] = handle;
      places_[s] = place;
      ++size_;
      return true;
    }
  }
}

}  // namespace quodra::dwg
