/*
 * Both functions walk their text by byte offset: captions step a whole code point at a time,
 * filters a single byte.
 */
#include "ui/look/name_text.h"

#include "base/utf8.h"
#include "text/unicode.h"

namespace quodra::ui {

std::string humanize_identifier(std::string_view identifier) {
  std::string out;
  std::size_t i = 0;
  if (!identifier.empty()) base::next_code_point(identifier, i);
  out += text::unicode_upper(identifier.substr(0, i));
  while (i < identifier.size()) {
    const std::size_t start = i;
    if (text::is_upper_case(base::next_code_point(identifier, i))) out += ' ';
    // Copies the bytes of the character just read unchanged, so a multi-byte one stays whole.
    out += identifier.substr(start, i - start);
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
      // For "a*b*c" on "aXbYbZc" the second '*' first takes nothing, then "Y", "Yb" and "YbZ",
      // until 'c' matches the last byte.
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // A pattern left over fails, as "a?c" does on "ac".
  return p == pattern.size();
}

}  // namespace quodra::ui
