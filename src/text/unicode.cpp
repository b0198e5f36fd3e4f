// Character classes; the bidirectional classes and case mappings come from ICU.
#include "text/unicode.h"

#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/ustring.h>

#include <vector>

namespace quodra::text {

bool is_zero_width(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0x061C || c == 0xFEFF;
}

bool is_wide_char(char32_t c) {
  // Half-width forms from 0xFF61 on fall between the last ranges of the basic plane and so count
  // as narrow.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool is_rtl_char(char32_t c) {
  // Values past the last code point are turned away before the cast to ICU's signed type.
  if (c > 0x10FFFF) return false;
  // Arabic-Indic digits have a class of their own (AN) that is not listed, so a text of such
  // digits alone does not count as right-to-left.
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
  // Decoding moves `i` past each character, so the loop has no step of its own.
  for (std::size_t i = 0; i < text.size();)
    if (is_rtl_char(base::next_code_point(text, i))) return true;
  return false;
}

bool is_nonspacing_mark(char32_t c) {
  return c <= 0x10FFFF && u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK;
}

bool is_upper_case(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return c <= 0x10FFFF && u_isUUppercase(static_cast<UChar32>(c));
}

namespace {

// ASCII text is mapped byte by byte without ICU. Anything else goes from UTF-8 to UTF-16, through
// ICU's whole-string mapping, which sees each character's neighbours, and back to UTF-8.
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
  const std::u32string u = base::utf8_to_u32(s);
  std::u16string u16;
  u16.reserve(u.size() + 8);
  for (char32_t c : u) {
    // Characters past 0xFFFF become a surrogate pair: 0x10400 leaves 0x400, which splits into
    // 0xD801 and 0xDC00.
    if (c >= 0x10000) {
      c -= 0x10000;
      u16.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      u16.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      u16.push_back(static_cast<char16_t>(c));
    }
  }
  // Full mappings can lengthen a text: the upper case of U+0390 takes three units where the source
  // has one.
  std::vector<UChar> dest(u16.size() * 3 + 8);
  // ICU functions do nothing when handed an error code that already reports failure, so it must
  // start out clear.
  UErrorCode err = U_ZERO_ERROR;
  const auto* src = reinterpret_cast<const UChar*>(u16.data());
  int32_t n = upper ? u_strToUpper(dest.data(), static_cast<int32_t>(dest.size()), src,
                                   static_cast<int32_t>(u16.size()), "", &err)
                    : u_strToLower(dest.data(), static_cast<int32_t>(dest.size()), src,
                                   static_cast<int32_t>(u16.size()), "", &err);
  // When the mapping fails, the caller gets the text back unchanged rather than an empty or
  // partial one.
  if (U_FAILURE(err) || n < 0) return std::string(s);
  std::string out;
  for (int32_t i = 0; i < n; ++i) {
    char32_t c = dest[static_cast<std::size_t>(i)];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      const char32_t lo = dest[static_cast<std::size_t>(i + 1)];
      // Only a complete pair is joined, 0xD801 and 0xDC00 giving 0x10400 again; a lone surrogate
      // is passed on as it is.
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    base::append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string unicode_lower(std::string_view s) { return icu_case(s, false); }

void append_lower_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c));
    return;
  }
  // These values have no UTF-16 form to hand to ICU, and the unchecked append below relies on
  // their being gone.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    base::append_utf8(out, c);
    return;
  }
  // One character alone meets no context condition, so ICU gives its own full mapping.
  UChar src[2];
  int32_t src_len = 0;
  U16_APPEND_UNSAFE(src, src_len, static_cast<UChar32>(c));
  UChar dest[8];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = u_strToLower(dest, 8, src, src_len, "", &err);
  // When the buffer is too small, ICU reports the length it needed, so `n` can exceed 8 and must
  // not be used as a loop bound.
  if (U_FAILURE(err) || n < 0 || n > 8) {
    base::append_utf8(out, c);
    return;
  }
  // One character may map to several: U+0130 gives a plain i followed by a combining dot.
  for (int32_t i = 0; i < n;) {
    UChar32 lower;
    U16_NEXT_UNSAFE(dest, i, lower);
    base::append_utf8(out, static_cast<char32_t>(lower));
  }
}
std::string unicode_upper(std::string_view s) { return icu_case(s, true); }

}  // namespace quodra::text
