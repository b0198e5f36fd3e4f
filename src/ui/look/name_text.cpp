#include "ui/look/name_text.h"

#include <vector>

#include "base/utf8.h"
#include "text/unicode.h"

namespace quodra::ui {

namespace {

bool is_upper_case(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  std::string one;
  base::append_utf8(one, c);
  // An upper-case letter changes when lower-cased and stays itself when upper-cased.
  return text::unicode_lower(one) != one && text::unicode_upper(one) == one;
}

}  // namespace

std::string humanize_identifier(std::string_view identifier) {
  std::string out;
  std::size_t i = 0;
  bool first = true;
  while (i < identifier.size()) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(identifier, i);
    const std::string_view bytes = identifier.substr(start, i - start);
    if (first) {
      out += text::unicode_upper(bytes);
      first = false;
      continue;
    }
    if (is_upper_case(c)) out += ' ';
    out += bytes;
  }
  return out;
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
  if (pattern.find_first_of("*?") == std::string_view::npos) return text.find(pattern) != std::string_view::npos;
  // Greedy match with one back-up point: the latest '*' takes one more byte on a mismatch.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace quodra::ui
