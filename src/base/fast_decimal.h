// The fast path of real parsing, inline for the reader's loop: plain decimals of up to
// 18 digits (the 17 of a shortest round-trip double). With five to 22 places they
// convert exactly by a multiplication with a 128-bit power of five; with fewer, digits
// that fit 53 bits convert exactly with one rounded division (Clinger's fast path), and
// longer ones through one 64-bit extended division when the platform has it.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quodra::base::detail {

inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr std::uint64_t kPow10u[] = {1ull,
                                            10ull,
                                            100ull,
                                            1000ull,
                                            10000ull,
                                            100000ull,
                                            1000000ull,
                                            10000000ull,
                                            100000000ull,
                                            1000000000ull,
                                            10000000000ull,
                                            100000000000ull,
                                            1000000000000ull,
                                            10000000000000ull,
                                            100000000000000ull,
                                            1000000000000000ull,
                                            10000000000000000ull,
                                            100000000000000000ull,
                                            1000000000000000000ull};

// The value of eight ASCII digits in v, the first byte the most significant (the SWAR
// reduction: pairs, then quads, then the whole).
inline std::uint64_t eight_digit_value(std::uint64_t v) {
  v -= 0x3030303030303030ull;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return v & 0xFFFFFFFFull;
}

// The value of the n (at most 16) digits at p, with 16 bytes readable from p: the bytes
// past the digits are shifted out and '0's shifted in before them.
inline std::uint64_t digit_run(const char* p, std::size_t n) {
  const auto up_to_eight = [](const char* q, std::size_t k) -> std::uint64_t {
    if (k == 0) return 0;
    std::uint64_t w;
    std::memcpy(&w, q, 8);
    const unsigned shift = unsigned(8 * (8 - k));
    w = (w << shift) | (0x3030303030303030ull & ((std::uint64_t(1) << shift) - 1));
    return eight_digit_value(w);
  };
  if (n <= 8) return up_to_eight(p, n);
  return up_to_eight(p, 8) * kPow10u[n - 8] + up_to_eight(p + 8, n - 8);
}

// 5^-k for k = 5..22 as 128-bit fractions, top bit set: floor(2^(127 + z) / 5^k) + 1,
// with z the bit length of 5^k.
inline constexpr std::uint64_t kFifths[][2] = {
    {0xA7C5AC471B478423ull, 0x0FCF80DC33721D54ull}, {0x8637BD05AF6C69B5ull, 0xA63F9A49C2C1B110ull},
    {0xD6BF94D5E57A42BCull, 0x3D32907604691B4Dull}, {0xABCC77118461CEFCull, 0xFDC20D2B36BA7C3Eull},
    {0x89705F4136B4A597ull, 0x31680A88F8953031ull}, {0xDBE6FECEBDEDD5BEull, 0xB573440E5A884D1Cull},
    {0xAFEBFF0BCB24AAFEull, 0xF78F69A51539D749ull}, {0x8CBCCC096F5088CBull, 0xF93F87B7442E45D4ull},
    {0xE12E13424BB40E13ull, 0x2865A5F206B06FBAull}, {0xB424DC35095CD80Full, 0x538484C19EF38C95ull},
    {0x901D7CF73AB0ACD9ull, 0x0F9D37014BF60A11ull}, {0xE69594BEC44DE15Bull, 0x4C2EBE687989A9B4ull},
    {0xB877AA3236A4B449ull, 0x09BEFEB9FAD487C3ull}, {0x9392EE8E921D5D07ull, 0x3AFF322E62439FD0ull},
    {0xEC1E4A7DB69561A5ull, 0x2B31E9E3D06C32E6ull}, {0xBCE5086492111AEAull, 0x88F4BB1CA6BCF585ull},
    {0x971DA05074DA7BEEull, 0xD3F6FC16EBCA5E04ull}, {0xF1C90080BAF72CB1ull, 0x5324C68B12DD6339ull},
};

// The nearest double to m / 10^k for 0 < m < 2^64 and 5 <= k <= 22, by multiplication:
// the leading 55 bits of m times 5^-k decide it; when the bits after them are all ones,
// the low half of the fraction is added, which settles every such m. No value here lies
// exactly halfway between two doubles: one that is a sum of powers of two has 5^k
// dividing m, so it is below 2^64 / 5^5 < 2^53 times a power of two, a double itself.
// So the half bit rounds up.
inline double scaled_by_fifths(std::uint64_t m, int k) {
  const int lz = std::countl_zero(m);
  const std::uint64_t w = m << lz;
  const std::uint64_t* f = kFifths[k - 5];
  const unsigned __int128 first = static_cast<unsigned __int128>(w) * f[0];
  std::uint64_t hi = std::uint64_t(first >> 64), lo = std::uint64_t(first);
  if ((hi & 0x1FF) == 0x1FF) {
    const std::uint64_t second = std::uint64_t((static_cast<unsigned __int128>(w) * f[1]) >> 64);
    lo += second;
    if (second > lo) ++hi;
  }
  const int upper = int(hi >> 63);
  std::uint64_t mantissa = hi >> (upper + 9);
  // The binary exponent of 10^-k is floor(-k log2 10), and 217706 / 2^16 is log2 10.
  int exponent = ((217706 * -k) >> 16) + 63 + upper - lz + 1023;
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (std::uint64_t(2) << 52)) {
    mantissa = std::uint64_t(1) << 52;
    ++exponent;
  }
  return std::bit_cast<double>((mantissa & ~(std::uint64_t(1) << 52)) | (std::uint64_t(exponent) << 52));
}

// m / 10^k, k at most 22, to the nearest double where that is exact here; false sends
// the text to the general parser. Five or more places (a drawing's coordinates) go by
// multiplication, which waits on no division.
inline bool scaled_decimal(std::uint64_t m, int k, bool negative, double& out) {
  if (k > 22) return false;
  if (m != 0 && k >= 5) {
    const double x = scaled_by_fifths(m, k);
    out = negative ? -x : x;
    return true;
  }
  if (m > (std::uint64_t(1) << 53)) {
#if LDBL_MANT_DIG == 64
    // m and 10^k are exact in the 64-bit significand, so the quotient is rounded once
    // there; rounding it again to 53 bits is exact unless it landed on a midpoint
    // between two doubles (its 11 dropped bits are 1 followed by zeros), which goes
    // to the general parser.
    long double q = static_cast<long double>(m) / static_cast<long double>(kPow10[k]);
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
  if (k > 0) x /= kPow10[k];
  out = negative ? -x : x;
  return true;
}

// Eight ASCII digits at once, when the eight bytes at p are all digits.
inline bool eight_digits(const char* p, std::uint64_t& out) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
      0x3333333333333333ull)
    return false;
  out = eight_digit_value(v);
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
  return scaled_decimal(m, -scale, negative, out);
}

#if defined(__SSE2__)
/// The same for a text of n bytes at p with 32 bytes readable from p (a value inside a
/// larger buffer): its form is told from one mask of its digits and the digits are read
/// eight at a time, with no loop over them. Texts of more than 18 digits, or of another
/// form, answer false; the others give what fast_decimal gives, through the same
/// conversion.
inline bool fast_decimal_in_32(const char* p, std::size_t n, double& out) {
  if (n == 0 || n > 26) return false;
  const __m128i below = _mm_set1_epi8('0' - 1), above = _mm_set1_epi8('9' + 1);
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  // Bytes from 0x80 up compare as negative, so they are no digits either.
  const auto digit_bits = [&](__m128i v) {
    return std::uint32_t(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above))));
  };
  std::uint32_t digits_at = digit_bits(lo) | (digit_bits(hi) << 16);
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') {
    ++p;
    --n;
    digits_at >>= 1;
  }
  const std::uint32_t others = ~digits_at & ((std::uint32_t(1) << n) - 1);
  std::size_t whole = n, fraction = 0;
  if (others != 0) {
    const int point = std::countr_zero(others);
    if ((others & (others - 1)) != 0 || p[point] != '.') return false;
    whole = std::size_t(point);
    fraction = n - whole - 1;
  }
  if (whole + fraction == 0 || whole + fraction > 18 || whole > 16 || fraction > 16) return false;
  const std::uint64_t m = digit_run(p, whole) * kPow10u[fraction] + digit_run(p + whole + 1, fraction);
  return scaled_decimal(m, int(fraction), negative, out);
}
#endif

}  // namespace quodra::base::detail
