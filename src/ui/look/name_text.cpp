#include "ui/look/name_text.h"

#include "base/utf8.h"
#include "text/unicode.h"

namespace quodra::ui {

std::string upper_first(std::string_view key) {
  std::size_t end = 0;
  if (!key.empty()) base::next_code_point(key, end);
  return text::unicode_upper(key.substr(0, end)) + std::string(key.substr(end));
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
