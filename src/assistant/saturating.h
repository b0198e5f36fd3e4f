// Counters of tokens, bytes, pictures and cost stop at their largest value instead of
// wrapping round to small numbers.
#pragma once

#include <cstdint>
#include <limits>

namespace quodra::assistant {

inline constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }
constexpr std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kMax64 / b ? kMax64 : a * b; }

}  // namespace quodra::assistant
