// The change keys of cached canvas lists: 64-bit SipHash-1-3 (both keys zero) over
// 64-bit words fed in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

namespace quodra::ui {

class KeyHasher {
 public:
  KeyHasher& add(std::uint64_t word) {
    words_.push_back(word);
    return *this;
  }
  std::uint64_t finish() const;

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace quodra::ui
