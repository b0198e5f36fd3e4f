// The Reed-Solomon codes over GF(256) that 2007 files protect their header and pages
// with: codewords of 255 bytes (first byte the highest power), interleaved across a
// block; decoding corrects up to half as many bytes as there are parity bytes.
#include <array>
#include <memory>
#include <vector>

#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {
namespace {

// Builds lookup tables for GF(256) arithmetic and uses them to append parity to a 255-byte
// codeword, to repair one in place, and to take a block of interleaved codewords apart into plain
// data. Encoder and corrector share the same field tables and the same generator roots, so a
// change to either convention must reach both. Decoding gathers each codeword from its stride in
// the block, corrects it, and keeps only the leading data bytes.
struct Field {
  std::array<std::uint8_t, 512> exp{};
  std::array<int, 256> log{};
  unsigned poly = 0;
  // Products by each power of the generator element, for the syndromes every codeword
  // read needs.
  std::vector<std::array<std::uint8_t, 256>> times_pow;
  // The polynomial must include its x^8 term, so that the XOR brings x back below 256, and must
  // make x a generator, so that every nonzero value gets a log.
  explicit Field(unsigned p) : poly(p), times_pow(255) {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[std::size_t(i)] = std::uint8_t(x);
      log[std::size_t(x)] = i;
      x <<= 1;
      if (x & 0x100) x ^= int(poly);
    }
    // The second copy lets sums of two logs (at most 508) index directly, without a modulo. It has
    // to be filled before the products below, which go through mul.
    for (int i = 255; i < 512; ++i) exp[std::size_t(i)] = exp[std::size_t(i - 255)];
    for (int e = 0; e < 255; ++e)
      for (int v = 0; v < 256; ++v) times_pow[std::size_t(e)][std::size_t(v)] = mul(std::uint8_t(v), exp[std::size_t(e)]);
  }
  // Zero has no logarithm and log[0] merely holds 0, the same as log[1], so zero operands are
  // tested first.
  std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
    return (a && b) ? exp[std::size_t(log[a] + log[b])] : 0;
  }
  std::uint8_t div(std::uint8_t a, std::uint8_t b) const {  // b != 0
    return a ? exp[std::size_t(log[a] + 255 - log[b])] : 0;
  }
  // The double modulo brings negative exponents into range: -1 gives 254, the inverse of the
  // generator element.
  std::uint8_t pow(int e) const { return exp[std::size_t(((e % 255) + 255) % 255)]; }
};

// The reference for any other polynomial lasts only until this thread asks for yet another one,
// which replaces the cached field.
const Field& gf(unsigned poly) {
  static const Field system(kSystemCode.field), data(kDataCode.field);
  if (poly == kDataCode.field) return data;
  if (poly == kSystemCode.field) return system;
  static thread_local std::unique_ptr<Field> other;
  if (!other || other->poly != poly) other = std::make_unique<Field>(poly);
  return *other;
}

// The roots of the generator are α^(255−parity) … α^254.
int first_root(std::size_t parity) { return 255 - int(parity); }

// Evaluates the codeword polynomial (byte 0 the highest power) at α^e.
std::uint8_t evaluate(const Field& f, std::span<const std::uint8_t> c, int e) {
  const auto& times = f.times_pow[std::size_t(((e % 255) + 255) % 255)];
  std::uint8_t r = 0;
  for (std::uint8_t b : c) r = std::uint8_t(times[r] ^ b);
  return r;
}

}  // namespace

// Short data is padded with zeros up to the parity, which takes the last bytes of the codeword.
std::vector<std::uint8_t> rs_encode(std::span<const std::uint8_t> data, const RsCode& code) {
  const Field& f = gf(code.field);
  const std::size_t parity = code.parity;
  // The generator polynomial, highest power first.
  std::vector<std::uint8_t> g{1};
  for (std::size_t i = 0; i < parity; ++i) {
    const std::uint8_t root = f.pow(first_root(parity) + int(i));
    std::vector<std::uint8_t> next(g.size() + 1, 0);
    for (std::size_t k = 0; k < g.size(); ++k) {
      next[k] ^= g[k];
      next[k + 1] ^= f.mul(g[k], root);
    }
    g = std::move(next);
  }
  std::vector<std::uint8_t> out(data.begin(), data.end());
  out.resize(255, 0);
  std::vector<std::uint8_t> rem(parity, 0);
  for (std::size_t k = 0; k + parity < 255; ++k) {
    // One step of long division by the generator: its leading coefficient is 1, so the factor is
    // simply the current top byte, and rem shifts up by one place.
    const std::uint8_t factor = std::uint8_t(out[k] ^ rem[0]);
    for (std::size_t j = 0; j + 1 < parity; ++j) rem[j] = std::uint8_t(rem[j + 1] ^ f.mul(factor, g[j + 1]));
    rem[parity - 1] = f.mul(factor, g[parity]);
  }
  for (std::size_t j = 0; j < parity; ++j) out[255 - parity + j] = rem[j];
  return out;
}

// Corrects c in place. A false result can leave c partly altered, since bytes are changed before
// the final checks.
bool rs_correct(std::span<std::uint8_t> c, const RsCode& code) {
  const Field& f = gf(code.field);
  const std::size_t parity = code.parity;
  const int fcr = first_root(parity);
  std::vector<std::uint8_t> s(parity);
  bool clean = true;
  for (std::size_t i = 0; i < parity; ++i) {
    s[i] = evaluate(f, c, fcr + int(i));
    clean = clean && s[i] == 0;
  }
  if (clean) return true;

  // Berlekamp-Massey: the error locator, lowest power first.
  std::vector<std::uint8_t> lam{1}, prev{1};
  std::size_t errors = 0, shift = 1;
  std::uint8_t last = 1;
  for (std::size_t n = 0; n < parity; ++n) {
    std::uint8_t d = s[n];
    // The discrepancy: how far the current locator is from predicting syndrome n out of the
    // earlier ones.
    for (std::size_t i = 1; i <= errors && i < lam.size(); ++i) d ^= f.mul(lam[i], s[n - i]);
    if (d == 0) {
      ++shift;
      continue;
    }
    // The locator is saved before the update because prev must be the one from before the length
    // change. With a single error, the first two rounds give lam[1] = s[0], then s[1]/s[0], which
    // is α to the error's degree.
    std::vector<std::uint8_t> t = lam;
    const std::uint8_t q = f.div(d, last);
    if (lam.size() < prev.size() + shift) lam.resize(prev.size() + shift, 0);
    for (std::size_t i = 0; i < prev.size(); ++i) lam[i + shift] ^= f.mul(q, prev[i]);
    if (2 * errors <= n) {
      errors = n + 1 - errors;
      prev = std::move(t);
      last = d;
      shift = 1;
    } else {
      ++shift;
    }
  }
  if (2 * errors > parity) return false;

  // Ω = S·Λ mod x^parity.
  std::vector<std::uint8_t> omega(parity, 0);
  for (std::size_t i = 0; i < parity; ++i)
    for (std::size_t j = 0; j < lam.size() && i + j < parity; ++j) omega[i + j] ^= f.mul(s[i], lam[j]);

  std::size_t found = 0;
  // Tries every position: a root at α^-degree marks an error in the coefficient of x^degree, which
  // is byte 254 - degree.
  for (int degree = 0; degree < 255; ++degree) {
    const std::uint8_t xinv = f.pow(-degree);
    std::uint8_t v = 0;
    for (std::size_t i = lam.size(); i-- > 0;) v = std::uint8_t(f.mul(v, xinv) ^ lam[i]);
    if (v != 0) continue;
    std::uint8_t num = 0;
    for (std::size_t i = omega.size(); i-- > 0;) num = std::uint8_t(f.mul(num, xinv) ^ omega[i]);
    std::uint8_t den = 0;  // Λ'(x⁻¹): the odd terms
    for (std::size_t i = 1; i < lam.size(); i += 2) den ^= f.mul(lam[i], f.pow(-degree * int(i - 1)));
    if (den == 0) return false;
    // Forney's formula; the power of the position compensates for the first root being α^fcr
    // rather than α^1.
    const std::uint8_t e = f.mul(f.pow(degree * (1 - fcr)), f.div(num, den));
    c[std::size_t(254 - degree)] ^= e;
    ++found;
  }
  // A locator with fewer distinct roots than its length describes no correctable error pattern.
  if (found != errors) return false;
  for (std::size_t i = 0; i < parity; ++i)
    if (evaluate(f, c, fcr + int(i)) != 0) return false;
  return true;
}

std::vector<std::uint8_t> rs_decode_interleaved(std::span<const std::uint8_t> block, std::size_t codewords,
                                                const RsCode& code, std::size_t* bad) {
  const std::size_t data_bytes = 255 - code.parity;
  std::vector<std::uint8_t> out;
  // Dividing the block size, rather than multiplying codewords by 255, keeps a huge count from
  // overflowing. Bytes beyond the last full set of codewords are ignored.
  if (codewords == 0 || code.parity >= 255 || block.size() / 255 < codewords) return out;
  out.reserve(codewords * data_bytes);
  std::vector<std::uint8_t> cw(255);
  for (std::size_t j = 0; j < codewords; ++j) {
    // Byte k of codeword j lies at k * codewords + j: with 3 codewords, byte 2 of codeword 1 is at
    // 7.
    for (std::size_t k = 0; k < 255; ++k) cw[k] = block[k * codewords + j];
    if (!rs_correct(cw, code)) {
      // A failed correction may have changed cw, so the bytes are read again and passed on as
      // stored. The caller learns of it only through bad, which is added to and not reset here.
      for (std::size_t k = 0; k < 255; ++k) cw[k] = block[k * codewords + j];
      if (bad) ++*bad;
    }
    out.insert(out.end(), cw.begin(), cw.begin() + std::ptrdiff_t(data_bytes));
  }
  return out;
}

}  // namespace quodra::dwg::r2007
