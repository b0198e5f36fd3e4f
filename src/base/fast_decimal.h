// The fast path of real parsing, inline for the reader's loop: plain decimals whose
// digits fit 53 bits convert exactly with one rounded division (Clinger's fast path);
// up to 18 digits (the 17 of a shortest round-trip double) go through one 64-bit
// extended division when the platform has it.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace quodra::base::detail {

inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight ASCII digits at once (the SWAR reduction: pairs, then quads, then the whole).
inline bool eight_digits(const char* p, std::uint64_t& out) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
      0x3333333333333333ull)
    return false;
  v -= 0x3030303030303030ull;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  out = v & 0xFFFFFFFFull;
  return true;
}

// Appends the run of digits at p to m; nullptr when m would pass 10^18 (too many digits
// for the fast path).
inline const char* digits(const char* p, const char* end, std::uint64_t& m) {
  std::uint64_t eight;
  while (end - p >= 8 && eight_digits(p, eight)) {
    if (m >= 10000000000ull) return nullptr;
    m = m * 100000000ull + eight;
    p += 8;
  }
  for (; p != end && unsigned(*p - '0') <= 9; ++p) {
    if (m >= 100000000000000000ull) return nullptr;
    m = m * 10 + unsigned(*p - '0');
  }
  return p;
}

/// Parses [p, end) when it is an optional sign, digits and an optional fraction whose
/// value converts exactly here; false (out untouched) sends it to the general parser.
inline bool fast_decimal(const char* p, const char* end, double& out) {
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t m = 0;
  int scale = 0;
  const char* first = p;
  p = digits(p, end, m);
  if (p == nullptr) return false;
  bool any = p != first;
  if (p != end && *p == '.') {
    const char* frac = ++p;
    p = digits(p, end, m);
    if (p == nullptr) return false;
    scale = -int(p - frac);
    any = any || p != frac;
  }
  if (p != end || !any) return false;
  if (scale < -22) return false;
  if (m > (std::uint64_t(1) << 53)) {
#if LDBL_MANT_DIG == 64
    // m and 10^-scale are exact in the 64-bit significand, so the quotient is rounded
    // once there; rounding it again to 53 bits is exact unless it landed on a midpoint
    // between two doubles (its 11 dropped bits are 1 followed by zeros), which goes
    // to the general parser.
    long double q = static_cast<long double>(m) / static_cast<long double>(kPow10[-scale]);
    std::uint64_t significand;
    std::memcpy(&significand, &q, sizeof significand);
    if ((significand & 0x7FF) == 0x400) return false;
    double x = static_cast<double>(q);
    out = negative ? -x : x;
    return true;
#else
    return false;
#endif
  }
  double x = double(m);
  if (scale < 0) x /= kPow10[-scale];
  out = negative ? -x : x;
  return true;
}

}  // namespace quodra::base::detail
