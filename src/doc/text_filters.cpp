// Text filters for names and descriptions. Texts are walked as Unicode scalar values;
// invalid UTF-8 is read as U+FFFD so a bad byte never splits or hides a character.
#include "doc/text_filters.h"

#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "doc/text_util.h"

namespace quodra::doc {

using base::append_utf8;

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// An invalid sequence skips one byte, or the valid-looking prefix of a truncated one.
char32_t next_utf8_char(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  std::size_t k = 1;
  for (; k < len; ++k) {
    if (i + k >= s.size()) break;
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) break;
    c = (c << 6) | (b & 0x3F);
  }
  if (k < len) {
    i += k;
    return kReplacement;
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return c;
}

namespace {

template <class Keep>
std::string take_chars(std::string_view text, std::size_t n, Keep keep) {
  std::string out;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size() && taken < n;) {
    char32_t c = next_utf8_char(text, i);
    if (!keep(c)) continue;
    append_utf8(out, c);
    ++taken;
  }
  return out;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) append_utf8(out, next_utf8_char(text, i));
  return out;
}

std::string printable_prefix(std::string_view text, std::size_t n) {
  return take_chars(text, n, [](char32_t c) { return !is_control_char(c); });
}

std::string printable_text_with_newlines(std::string_view text, std::size_t n) {
  return take_chars(text, n, [](char32_t c) { return c == U'\n' || !is_control_char(c); });
}

std::string compact_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = next_utf8_char(text, i);
    if (c == U'-' || c == U'_' || is_unicode_space(c)) continue;
    append_utf8(out, c);
  }
  return out;
}

std::string name_match_key(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = next_utf8_char(text, i);
    if (c == U' ' || c == U'-' || c == U'_') continue;
    if (c < 0x80) {
      out.push_back(c >= U'A' && c <= U'Z' ? char(c - U'A' + U'a') : char(c));
      continue;
    }
    // Full lower-case mapping (one character may become several, as U+0130 does).
    UChar in[2];
    int32_t in_len = 0;
    UBool err = false;
    U16_APPEND(in, in_len, 2, UChar32(c), err);
    UChar lower[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strToLower(lower, 8, in, in_len, "", &status);
    if (U_FAILURE(status) || err) {
      append_utf8(out, c);
      continue;
    }
    for (int32_t k = 0; k < n;) {
      UChar32 lc = 0;
      U16_NEXT(lower, k, n, lc);
      append_utf8(out, char32_t(lc));
    }
  }
  return out;
}

std::string text_before_bar(std::string_view text) {
  return std::string(text.substr(0, text.find('|')));
}

}  // namespace quodra::doc
