// UTF-8 over bytes; the ASCII fast paths matter because whole files pass through.
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace quodra::base {

namespace {

// The top bit of each of eight bytes: a word masked with it is zero exactly when all eight are
// ASCII, whatever the byte order.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Length of the ASCII run at the start of the bytes, eight bytes at a time.
std::size_t ascii_prefix(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i + 32 <= n) {
    // Copied with memcpy because p + i may be unaligned. One test of the four words ORed together
    // covers 32 bytes; on a hit the loops below find the exact byte.
    std::uint64_t w[4];
    std::memcpy(w, p + i, 32);
    if (((w[0] | w[1] | w[2] | w[3]) & kHighBits) != 0) break;
    i += 32;
  }
  // With 40 ASCII bytes and then 0xFF, the loop above takes 32, this one 8, and the byte loop
  // stops at once, giving 40.
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & kHighBits) != 0) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// Length of the well-formed sequence at p (0 when ill-formed), with the maximal
// ill-formed prefix length in bad_len for replacement.
std::size_t utf8_sequence(const unsigned char* p, std::size_t n, std::size_t& bad_len) {
  const unsigned char b0 = p[0];
  // At least 1 from the start, so a caller that skips bad_len bytes after a failure always moves
  // on.
  bad_len = 1;
  if (b0 < 0x80) return 1;
  std::size_t len;
  // Bounds for the second byte only, narrowed by some lead bytes: E0 and F0 raise lo to shut out
  // overlong forms, ED lowers hi to shut out surrogates, and F4 lowers it to stay within U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // 80..BF are continuation bytes, C0 and C1 could only start overlong forms, and F5..FF start
    // nothing.
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= n) return 0;
    const unsigned char b = p[k];
    const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) return 0;
    // Counts only bytes accepted so far: E2 82 'z' fails with 2, so the pair is one bad unit,
    // while E0 80 fails with 1 and the 80 is judged again by itself.
    bad_len = k + 1;
  }
  return len;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  // Must come before the length is chosen, as the branches below would encode a surrogate as three
  // bytes without complaint.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_ascii(std::string_view bytes) { return ascii_prefix(bytes_of(bytes), bytes.size()) == bytes.size(); }

std::size_t ascii_prefix_length(std::string_view bytes) { return ascii_prefix(bytes_of(bytes), bytes.size()); }

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
  const unsigned char* p = bytes_of(bytes);
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    i += ascii_prefix(p + i, n - i);
    if (i >= n) break;
    std::size_t bad;
    const std::size_t len = utf8_sequence(p + i, n - i, bad);
    if (len == 0) return i;
    i += len;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) { return !first_invalid_utf8(bytes); }

char32_t next_code_point(std::string_view text, std::size_t& i) {
  const unsigned char* p = bytes_of(text) + i;
  if (p[0] < 0x80) {
    ++i;
    return p[0];
  }
  std::size_t bad;
  const std::size_t len = utf8_sequence(p, text.size() - i, bad);
  if (len == 0) {
    i += bad;
    return 0xFFFD;
  }
  // The shift leaves the lead byte's payload bits: masks 1F, 0F and 07 for lengths 2, 3 and 4. C3
  // A9 gives 3, then 3 << 6 | 29 hex = U+00E9.
  char32_t c = p[0] & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (p[k] & 0x3F);
  i += len;
  return c;
}

std::u32string utf8_to_u32(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is always enough room.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
  return out;
}

std::string u32_to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  const unsigned char* p = bytes_of(bytes);
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = ascii_prefix(p + i, n - i);
    out.append(bytes.data() + i, run);
    i += run;
    if (i >= n) break;
    std::size_t bad;
    const std::size_t len = utf8_sequence(p + i, n - i, bad);
    // Steps by the same bad_len as next_code_point, which keeps repair and decoding in agreement.
    if (len == 0) {
      out.append("\xEF\xBF\xBD");
      i += bad;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
  return out;
}

bool is_unicode_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size()) {
    std::size_t i = b;
    if (!is_unicode_space(next_code_point(text, i))) break;
    b = i;
  }
  std::size_t e = text.size();
  while (e > b) {
    // The last character starts at most three continuation bytes back; white space is
    // always a well-formed sequence that ends exactly at e.
    std::size_t s = e - 1;
    while (s > b && e - s < 4 && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80) --s;
    std::size_t i = s;
    // The i != e test rejects a blank followed by a stray byte: for C2 A0 80 the scan backs up to
    // C2 and decodes U+00A0, but ends one byte short of e, so nothing is trimmed.
    if (!is_unicode_space(next_code_point(text, i)) || i != e) break;
    e = s;
  }
  return text.substr(b, e - b);
}

FirstWord split_first_word(std::string_view text) {
  // After this trim the first character is no blank, so the word is empty only when the whole text
  // is blank.
  text = trim_unicode(text);
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t at = end;
    if (is_unicode_space(next_code_point(text, at))) break;
    end = at;
  }
  return {text.substr(0, end), trim_unicode(text.substr(end))};
}

std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < text.size(); ++k) next_code_point(text, i);
  return text.substr(0, i);
}

std::string fold_unicode_spaces(std::string_view text) {
  std::string out;
  bool pending = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = next_code_point(text, i);
    if (is_unicode_space(c)) {
      // A blank run is only noted here and written before the next kept character, so leading runs
      // are dropped and a trailing one never appears: " a \t b " becomes "a b".
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    // Copies the source bytes rather than the decoded value, so ill-formed sequences pass through
    // unrepaired.
    out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace quodra::base
