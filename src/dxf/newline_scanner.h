// Finds the LF bytes of a buffer 64 bytes at a time: DXF lines are a few bytes long, so
// a search call per line would cost more than the parsing of the line itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quodra::dxf::detail {

class NewlineScanner {
 public:
  explicit NewlineScanner(std::string_view text) : p_(text.data()), n_(text.size()) { load(0); }

  /// The position of the next LF, or the buffer's size when none is left.
  std::size_t next() {
    while (mask_ == 0) {
      if (block_ + 64 >= n_) return n_;
      load(block_ + 64);
    }
    const std::size_t pos = block_ + std::size_t(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return pos;
  }

 private:
  void load(std::size_t at) {
    block_ = at;
    if (at + 64 <= n_) {
#if defined(__SSE2__)
      const __m128i lf = _mm_set1_epi8('\n');
      const auto* q = reinterpret_cast<const __m128i*>(p_ + at);
      const std::uint64_t m0 = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q), lf)));
      const std::uint64_t m1 = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 1), lf)));
      const std::uint64_t m2 = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 2), lf)));
      const std::uint64_t m3 = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 3), lf)));
      mask_ = m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
      return;
#endif
    }
    std::uint64_t m = 0;
    const std::size_t end = at + 64 < n_ ? at + 64 : n_;
    for (std::size_t i = at; i < end; ++i)
      if (p_[i] == '\n') m |= std::uint64_t(1) << (i - at);
    mask_ = m;
  }

  const char* p_;
  std::size_t n_;
  std::size_t block_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace quodra::dxf::detail
