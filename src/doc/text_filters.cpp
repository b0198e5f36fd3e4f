// Text filters for names and descriptions. Texts are walked as Unicode scalar values;
// invalid UTF-8 is read as U+FFFD so a bad byte never splits or hides a character.
#include "doc/text_filters.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "base/utf8.h"

namespace quodra::doc {

namespace {

// `next_code_point` moves `i` forward itself, so the loop has no increment. Rejected characters
// leave `taken` unchanged: 150 control characters before "hello" do not use up a limit of 5.
template <class Keep>
std::string take_chars(std::string_view text, std::size_t n, Keep keep) {
  std::string out;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size() && taken < n;) {
    char32_t c = base::next_code_point(text, i);
    if (!keep(c)) continue;
    base::append_utf8(out, c);
    ++taken;
  }
  return out;
}

}  // namespace

std::string printable_prefix(std::string_view text, std::size_t n) {
  return take_chars(text, n, [](char32_t c) { return !is_control_char(c); });
}

std::string printable_text_with_newlines(std::string_view text, std::size_t n) {
  return take_chars(text, n, [](char32_t c) { return c == U'\n' || !is_control_char(c); });
}

std::string control_chars_to_spaces(std::string_view text) {
  std::string out;
  // The reserved size is only a starting guess: an invalid byte grows to the three bytes of
  // U+FFFD, while U+0085 shrinks from two bytes to one space.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = base::next_code_point(text, i);
    if (is_control_char(c)) out.push_back(' ');
    else base::append_utf8(out, c);
  }
  return out;
}

std::string compact_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = base::next_code_point(text, i);
    if (c == U'-' || c == U'_' || base::is_unicode_space(c)) continue;
    base::append_utf8(out, c);
  }
  return out;
}

std::string name_match_key(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = base::next_code_point(text, i);
    // Only U+0020 is dropped here, unlike in `compact_text`, so a tab stays in the key.
    if (c == U' ' || c == U'-' || c == U'_') continue;
    if (c < 0x80) {
      out.push_back(c >= U'A' && c <= U'Z' ? char(c - U'A' + U'a') : char(c));
      continue;
    }
    // Full lower-case mapping (one character may become several, as U+0130 does).
    UChar in[2];
    // A character above U+FFFF takes two UTF-16 units, hence the array of two.
    int32_t in_len = 0;
    UBool err = false;
    U16_APPEND(in, in_len, 2, UChar32(c), err);
    UChar lower[8];
    UErrorCode status = U_ZERO_ERROR;
    // Each character is mapped without its neighbours, so a capital sigma ending a word gives the
    // ordinary small sigma, not the final form.
    int32_t n = u_strToLower(lower, 8, in, in_len, "", &status);
    // A character that cannot be mapped goes into the key unchanged instead of being lost.
    if (U_FAILURE(status) || err) {
      base::append_utf8(out, c);
      continue;
    }
    for (int32_t k = 0; k < n;) {
      UChar32 lc = 0;
      U16_NEXT(lower, k, n, lc);
      base::append_utf8(out, char32_t(lc));
    }
  }
  return out;
}

std::string text_before_bar(std::string_view text) {
  // Without a bar `find` returns `npos`, and `substr` then takes the whole text.
  return std::string(text.substr(0, text.find('|')));
}

}  // namespace quodra::doc
