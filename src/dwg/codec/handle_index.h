// Handle to place, for the read's look-ups by handle: an open-addressing table with
// linear probing, filled once and then only read. A large drawing's reader looks up
// several handles for each of its records (owners, chains, names), and a node-based map
// cost more in cache misses than the work around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quodra::dwg {

class HandleIndex {
 public:
  /// Room for `n` handles without growing.
  void reserve(std::size_t n);
  void clear() {
    keys_.clear();
    places_.clear();
    size_ = 0;
  }
  /// Adds the handle at `place` unless it is already there (the first of duplicates wins)
  /// or is 0, which names no record; true when it was added.
  bool insert(std::uint64_t handle, std::size_t place);
  std::optional<std::size_t> find(std::uint64_t handle) const {
    if (handle == 0 || keys_.empty()) return std::nullopt;
    for (std::size_t s = home(handle);; s = (s + 1) & mask()) {
      if (keys_[s] == handle) return places_[s];
      if (keys_[s] == 0) return std::nullopt;
    }
  }
  std::size_t size() const { return size_; }

 private:
  std::size_t mask() const { return keys_.size() - 1; }
  std::size_t home(std::uint64_t handle) const {
    return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow();

  std::vector<std::uint64_t> keys_;  ///< 0 marks a free slot
  std::vector<std::size_t> places_;
  std::size_t size_ = 0;
  unsigned shift_ = 64;
};

}  // namespace quodra::dwg
