// The census with SSE2, 64 bytes a step; the compiler's popcount of the LF mask is cheap.
#include "dxf/byte_census.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quodra::dxf::detail {

ByteCensus take_byte_census(std::string_view bytes) {
  ByteCensus c;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  unsigned high = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  __m128i any_high = _mm_setzero_si128();
  for (; i + 64 <= n; i += 64) {
    const auto* q = reinterpret_cast<const __m128i*>(p + i);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1), d = _mm_loadu_si128(q + 2),
                  e = _mm_loadu_si128(q + 3);
    any_high = _mm_or_si128(any_high, _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)));
    const std::uint64_t m = std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf)))) |
                            (std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf)))) << 16) |
                            (std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(d, lf)))) << 32) |
                            (std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(e, lf)))) << 48);
    c.newlines += std::size_t(std::popcount(m));
  }
  high = unsigned(_mm_movemask_epi8(any_high));
#endif
  for (; i < n; ++i) {
    high |= static_cast<unsigned char>(p[i]) & 0x80;
    c.newlines += p[i] == '\n';
  }
  c.ascii = high == 0;
  return c;
}

}  // namespace quodra::dxf::detail
