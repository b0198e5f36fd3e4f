// SipHash-1-3: one compression round per word, three finalisation rounds.
#include "ui/gpu/change_key.h"

#include <bit>

namespace quodra::ui::gpu {

namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull, v2 = 0x6c7967656e657261ull,
                v3 = 0x7465646279746573ull;
  void round() {
    v0 += v1, v1 = std::rotl(v1, 13), v1 ^= v0, v0 = std::rotl(v0, 32);
    v2 += v3, v3 = std::rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = std::rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = std::rotl(v1, 17), v1 ^= v2, v2 = std::rotl(v2, 32);
  }
  void word(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t siphash13(std::span<const std::uint8_t> data) {
  SipState s;  // both keys zero: the key words leave the initial constants as they are
  const std::size_t n = data.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= std::uint64_t{data[i + k]} << (8 * k);
    s.word(m);
  }
  std::uint64_t last = std::uint64_t{n & 0xFF} << 56;
  for (int k = 0; i + k < n; ++k) last |= std::uint64_t{data[i + k]} << (8 * k);
  s.word(last);
  s.v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t ChangeKey::finish() const { return siphash13(buf_); }

}  // namespace quodra::ui::gpu
