// The checksum of a 2007 data page: two running sums modulo 0xFFF1, seeded from the
// page's size by one linear congruential step, over the bytes in the order 2007 files
// take them (each 8-byte group as its four 16-bit units from the last to the first).
#include <algorithm>

#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {

std::uint32_t page_checksum(std::span<const std::uint8_t> data) {
  constexpr std::uint64_t kModulus = 0xFFF1;
  // Reducing every 0x15B0 bytes keeps the sums far inside 64 bits; the bound is a
  // multiple of 8, so no group is split by a reduction.
  constexpr std::size_t kRun = 0x15B0;
  const std::uint32_t seed = std::uint32_t(data.size()) * 0x343FDu + 0x269EC3u;
  std::uint64_t s1 = seed & 0xFFFF, s2 = seed >> 16;
  auto add = [&](std::uint8_t b) {
    s1 += b;
    s2 += s1;
  };
  const std::size_t n = data.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = std::min(n, i + kRun);
    for (; end - i >= 8; i += 8)
      for (std::size_t k : {6, 7, 4, 5, 2, 3, 0, 1}) add(data[i + k]);
    if (end - i >= 4) {
      for (std::size_t k : {2, 3, 0, 1}) add(data[i + k]);
      i += 4;
    }
    for (; i < end; ++i) add(data[i]);
    s1 %= kModulus;
    s2 %= kModulus;
  }
  return std::uint32_t(s2 << 16 | s1);
}

}  // namespace quodra::dwg::r2007
