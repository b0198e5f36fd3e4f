// Decoding of \U+ and \M+ escapes. Escapes are ASCII, so walking the UTF-8 bytes finds
// them exactly where a walk over characters would.
#include "dxf/escapes.h"

#include <cstring>

#include "dxf/code_page.h"
#include "base/utf8.h"

namespace quodra::dxf {

namespace {

// Decodes escapes in one pass from left to right, after a quick scan that lets text without any be
// copied unchanged. At each backslash the multibyte form is tried first, then the Unicode form,
// and a failed attempt consumes nothing. Both read their digits through the same four-digit
// helper.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::uint16_t> four_hex(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return std::nullopt;
  unsigned v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int d = hex_digit(text[pos + k]);
    if (d < 0) return std::nullopt;
    v = v * 16 + unsigned(d);
  }
  return std::uint16_t(v);
}

// A \M+nXXXX escape at i: the character its two bytes give in encoding n.
std::optional<char32_t> multibyte_escape(std::string_view text, std::size_t i) {
  // The length test comes first, so the fixed offsets up to i + 7 stay inside the text.
  if (i + 8 > text.size() || text.compare(i, 3, "\\M+") != 0) return std::nullopt;
  Encoding e;
  switch (text[i + 3]) {
    case '1': e = Encoding::ShiftJis; break;
    case '2': e = Encoding::Big5; break;
    case '3': e = Encoding::EucKr; break;
    case '5': e = Encoding::Gbk; break;
    default: return std::nullopt;
  }
  const auto v = four_hex(text, i + 4);
  if (!v) return std::nullopt;
  // The high byte goes first: \M+182A0 passes 0x82 and 0xA0 as Shift_JIS.
  return decode_double_byte(e, static_cast<unsigned char>(*v >> 8), static_cast<unsigned char>(*v & 0xFF));
}

}  // namespace

bool has_dxf_escape(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p + 3 <= end) {
    // The last two bytes are left out of the search, so p[1] and p[2] can be read after a hit.
    const void* hit = std::memchr(p, '\\', std::size_t(end - p) - 2);
    if (hit == nullptr) return false;
    p = static_cast<const char*>(hit);
    if ((p[1] == 'U' || p[1] == 'M') && p[2] == '+') return true;
    ++p;
  }
  return false;
}

std::optional<std::uint16_t> parse_unicode_escape(std::string_view text, std::size_t pos) {
  if (pos + 7 > text.size() || text.compare(pos, 3, "\\U+") != 0) return std::nullopt;
  return four_hex(text, pos + 3);
}

std::string decode_dxf_escapes(std::string_view text) {
  if (!has_dxf_escape(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\') {
      if (const auto c = multibyte_escape(text, i)) {
        base::append_utf8(out, *c);
        i += 8;
        continue;
      }
      if (const auto v = parse_unicode_escape(text, i)) {
        if (*v < 0xD800 || *v > 0xDFFF) {
          base::append_utf8(out, *v);
          i += 7;
          continue;
        }
        // A high surrogate counts only with a low one right after it: \U+D83D\U+DE00 gives 0x10000
        // + 0x3D * 0x400 + 0x200 = 0x1F600.
        if (*v <= 0xDBFF) {
          const auto w = parse_unicode_escape(text, i + 7);
          if (w && *w >= 0xDC00 && *w <= 0xDFFF) {
            base::append_utf8(out, 0x10000 + (char32_t(*v) - 0xD800) * 0x400 + (char32_t(*w) - 0xDC00));
            i += 14;
            continue;
          }
        }
      }
    }
    // Only one byte is copied, so after an unpaired surrogate the next escape is still decoded.
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

}  // namespace quodra::dxf
