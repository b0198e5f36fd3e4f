// UTF-8 and character classes; the bidirectional classes and case mappings come from ICU.
#include "text/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

namespace quodra::text {

std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  }
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return {0xFFFD, 1};
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, static_cast<std::size_t>(len)};
}

std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto [c, len] = decode_utf8_at(s, i);
    out.push_back(c);
    i += len;
  }
  return out;
}


std::string u32_to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_zero_width(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0x061C || c == 0xFEFF;
}

bool is_wide_char(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool is_rtl_char(char32_t c) {
  if (c > 0x10FFFF) return false;
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_RIGHT_TO_LEFT_OVERRIDE:
      return true;
    default:
      return false;
  }
}

bool text_has_rtl(std::string_view text) {
  // Pure ASCII has no right-to-left character; skip decoding for the common case.
  bool ascii = true;
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) { ascii = false; break; }
  if (ascii) return false;
  for (char32_t c : utf8_to_u32(text))
    if (is_rtl_char(c)) return true;
  return false;
}

bool is_nonspacing_mark(char32_t c) {
  return c <= 0x10FFFF && u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t first = s.size();
  std::size_t last_end = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto [c, len] = decode_utf8_at(s, pos);
    if (!is_white_space(c)) {
      if (first == s.size()) first = pos;
      last_end = pos + len;
    }
    pos += len;
  }
  if (first == s.size()) return s.substr(0, 0);
  return s.substr(first, last_end - first);
}

namespace {

std::string icu_case(std::string_view s, bool upper) {
  bool ascii = true;
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) { ascii = false; break; }
  if (ascii) {
    std::string out(s);
    for (char& ch : out) {
      if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      if (!upper && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
  }
  const std::u32string u = utf8_to_u32(s);
  std::u16string u16;
  u16.reserve(u.size() + 8);
  for (char32_t c : u) {
    if (c >= 0x10000) {
      c -= 0x10000;
      u16.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      u16.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      u16.push_back(static_cast<char16_t>(c));
    }
  }
  std::vector<UChar> dest(u16.size() * 3 + 8);
  UErrorCode err = U_ZERO_ERROR;
  const auto* src = reinterpret_cast<const UChar*>(u16.data());
  int32_t n = upper ? u_strToUpper(dest.data(), static_cast<int32_t>(dest.size()), src,
                                   static_cast<int32_t>(u16.size()), "", &err)
                    : u_strToLower(dest.data(), static_cast<int32_t>(dest.size()), src,
                                   static_cast<int32_t>(u16.size()), "", &err);
  if (U_FAILURE(err) || n < 0) return std::string(s);
  std::string out;
  for (int32_t i = 0; i < n; ++i) {
    char32_t c = dest[static_cast<std::size_t>(i)];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      const char32_t lo = dest[static_cast<std::size_t>(i + 1)];
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string unicode_lower(std::string_view s) { return icu_case(s, false); }
std::string unicode_upper(std::string_view s) { return icu_case(s, true); }

}  // namespace quodra::text
