// The census with SSE2, 64 bytes a step. LF bytes are counted in byte lanes (each
// compare gives -1 per LF, subtracted from the lanes) and the lanes summed before they
// can overflow: the baseline instruction set has no popcount, whose library stand-in
// would cost a call every 64 bytes. A large buffer is counted in parts on a few threads:
// the pass comes before any parsing, so it is all waiting.
#include "dxf/byte_census.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quodra::dxf::detail {

namespace {

ByteCensus census_of_part(std::string_view bytes) {
  ByteCensus c;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  unsigned high = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i any_high = zero;
  __m128i lanes = zero;  // LF counts per byte lane: at most 4 a step
  unsigned steps = 0;
  auto flush = [&] {
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    c.newlines += std::size_t(_mm_cvtsi128_si64(sums)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    lanes = zero;
    steps = 0;
  };
  for (; i + 64 <= n; i += 64) {
    const auto* q = reinterpret_cast<const __m128i*>(p + i);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1), d = _mm_loadu_si128(q + 2),
                  e = _mm_loadu_si128(q + 3);
    any_high = _mm_or_si128(any_high, _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)));
    lanes = _mm_sub_epi8(lanes, _mm_add_epi8(_mm_add_epi8(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(b, lf)),
                                             _mm_add_epi8(_mm_cmpeq_epi8(d, lf), _mm_cmpeq_epi8(e, lf))));
    if (++steps == 63) flush();  // 63 × 4 = 252 fits a byte lane
  }
  flush();
  high = unsigned(_mm_movemask_epi8(any_high));
#endif
  for (; i < n; ++i) {
    high |= static_cast<unsigned char>(p[i]) & 0x80;
    c.newlines += p[i] == '\n';
  }
  c.ascii = high == 0;
  return c;
}

}  // namespace

ByteCensus take_byte_census(std::string_view bytes) {
  constexpr std::size_t kPartBytes = std::size_t(4) << 20;
  constexpr std::size_t kParts = 4;
  if (bytes.size() < 2 * kPartBytes) return census_of_part(bytes);
  const std::size_t parts = std::min(kParts, bytes.size() / kPartBytes);
  const std::size_t step = bytes.size() / parts;
  std::array<ByteCensus, kParts> got{};
  auto part = [&](std::size_t i) {
    return bytes.substr(i * step, i + 1 == parts ? std::string_view::npos : step);
  };
  {
    std::vector<std::jthread> helpers;
    std::size_t inline_from = 1;  // parts from here on have no thread
    try {
      for (std::size_t i = 1; i < parts; ++i) {
        helpers.emplace_back([&, i] { got[i] = census_of_part(part(i)); });
        inline_from = i + 1;
      }
    } catch (const std::exception&) {
      // No thread to be had: this one counts what is left.
    }
    got[0] = census_of_part(part(0));
    for (std::size_t i = inline_from; i < parts; ++i) got[i] = census_of_part(part(i));
  }
  ByteCensus c;
  for (std::size_t i = 0; i < parts; ++i) {
    c.ascii = c.ascii && got[i].ascii;
    c.newlines += got[i].newlines;
  }
  return c;
}

}  // namespace quodra::dxf::detail
