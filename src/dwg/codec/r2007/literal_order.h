// The order 2007 LZ77 code stores literal runs in: whole 32-byte chunks as their four
// 8-byte groups last to first, the 1..31 bytes left by a fixed arrangement of
// sub-blocks. Shared by the decoder and the encoder (which stores the inverse).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quodra::dwg::r2007::literal_order {

/// A sub-block of a tail: {first source byte, length, reversed}; tails list theirs in
/// output order, unused pieces have length 0.
struct Piece {
  std::uint8_t from, count;
  bool reversed;
};
using Arrangement = std::array<Piece, 6>;

constexpr Piece S(int f, int n) { return {std::uint8_t(f), std::uint8_t(n), false}; }
constexpr Piece R(int f, int n) { return {std::uint8_t(f), std::uint8_t(n), true}; }

inline constexpr std::array<Arrangement, 32> kTail = {{
    {},
    {S(0, 1)},
    {R(0, 2)},
    {R(0, 3)},
    {S(0, 4)},
    {S(4, 1), S(0, 4)},
    {S(5, 1), S(1, 4), S(0, 1)},
    {R(5, 2), S(1, 4), S(0, 1)},
    {S(0, 8)},
    {S(8, 1), S(0, 8)},
    {S(9, 1), S(1, 8), S(0, 1)},
    {R(9, 2), S(1, 8), S(0, 1)},
    {S(8, 4), S(0, 8)},
    {S(12, 1), S(8, 4), S(0, 8)},
    {S(13, 1), S(9, 4), S(1, 8), S(0, 1)},
    {R(13, 2), S(9, 4), S(1, 8), S(0, 1)},
    {S(8, 8), S(0, 8)},
    {S(9, 8), S(8, 1), S(0, 8)},
    {S(17, 1), S(9, 8), S(1, 8), S(0, 1)},
    {R(16, 3), S(8, 8), S(0, 8)},
    {S(16, 4), S(8, 8), S(0, 8)},
    {S(20, 1), S(16, 4), S(8, 8), S(0, 8)},
    {R(20, 2), S(16, 4), S(8, 8), S(0, 8)},
    {R(20, 3), S(16, 4), S(8, 8), S(0, 8)},
    {S(16, 8), S(8, 8), S(0, 8)},
    {S(17, 8), S(16, 1), S(8, 8), S(0, 8)},
    {S(25, 1), S(17, 8), S(16, 1), S(8, 8), S(0, 8)},
    {R(25, 2), S(17, 8), S(16, 1), S(8, 8), S(0, 8)},
    {S(24, 4), S(16, 8), S(8, 8), S(0, 8)},
    {S(28, 1), S(24, 4), S(16, 8), S(8, 8), S(0, 8)},
    {R(28, 2), S(24, 4), S(16, 8), S(8, 8), S(0, 8)},
    {S(30, 1), S(26, 4), S(18, 8), S(10, 8), S(2, 8), R(0, 2)},
}};

/// Calls visit(source index) for each output byte of an n-byte run, in output order.
template <class Visit>
void for_each_source(std::size_t n, Visit&& visit) {
  std::size_t base = 0;
  for (; n >= 32; n -= 32, base += 32)
    for (int g = 3; g >= 0; --g)
      for (std::size_t k = 0; k < 8; ++k) visit(base + std::size_t(8 * g) + k);
  for (const Piece& p : kTail[n]) {
    if (p.count == 0) break;
    for (std::size_t k = 0; k < p.count; ++k) visit(base + p.from + (p.reversed ? p.count - 1 - k : k));
  }
}

/// The n stored bytes at `src` as the run they stand for, appended to `out`.
inline void copy_literals(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out) {
  for (; n >= 32; n -= 32, src += 32)
    for (int g = 3; g >= 0; --g) out.insert(out.end(), src + 8 * g, src + 8 * g + 8);
  for (const Piece& p : kTail[n]) {
    if (p.count == 0) break;
    if (p.reversed)
      for (int k = p.count - 1; k >= 0; --k) out.push_back(src[p.from + k]);
    else
      out.insert(out.end(), src + p.from, src + p.from + p.count);
  }
}

/// The n bytes of a run at `run` in the order they are stored, appended to `out`.
inline void store_literals(const std::uint8_t* run, std::size_t n, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + n);
  std::size_t k = 0;
  for_each_source(n, [&](std::size_t i) { out[at + i] = run[k++]; });
}

}  // namespace quodra::dwg::r2007::literal_order
