// Small numeric guards that several geometry sources share.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quodra::geom::detail {

/// A divisor or weight of this magnitude or less counts as zero.
inline constexpr double kTiny = 1e-300;

inline double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

/// a + b, or the largest count where the sum would wrap.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s = a + b;
  return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

}  // namespace quodra::geom::detail
