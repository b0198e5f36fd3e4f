// 64-bit change keys of cached render results: SipHash-1-3 with zero keys over the
// inputs fed in a fixed order. Keys live only in memory and are compared only with
// keys made the same way in the same run.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace quodra::ui::gpu {

class ChangeKey {
 public:
  ChangeKey& bytes(std::span<const std::uint8_t> data) {
    buf_.insert(buf_.end(), data.begin(), data.end());
    return *this;
  }
  ChangeKey& u8(std::uint8_t v) { return bytes({&v, 1}); }
  ChangeKey& u32(std::uint32_t v) { return le(v, 4); }
  ChangeKey& u64(std::uint64_t v) { return le(v, 8); }
  ChangeKey& f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return u64(bits);
  }
  std::uint64_t finish() const;

 private:
  ChangeKey& le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<std::uint8_t> buf_;
};

/// SipHash-1-3 with both keys zero.
std::uint64_t siphash13(std::span<const std::uint8_t> data);

}  // namespace quodra::ui::gpu
