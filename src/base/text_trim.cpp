// Trimming of blanks and byte-order marks.
#include "base/text_trim.h"

#include "base/utf8.h"

namespace quodra::base {

namespace {

bool trimmed(char32_t c) { return c == 0xFEFF || (c != 0x85 && is_unicode_space(c)); }

// The start of the character that ends at `end` (a lead byte, or the byte itself when
// the sequence is ill-formed).
std::size_t previous_start(std::string_view s, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  std::size_t j = i;
  next_code_point(s, j);
  return j == end ? i : end - 1;
}

}  // namespace

std::string_view trim_space_and_bom(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size()) {
    std::size_t next = first;
    if (!trimmed(next_code_point(text, next))) break;
    first = next;
  }
  if (first == text.size()) return text.substr(0, 0);
  std::size_t first_end = first;
  next_code_point(text, first_end);
  std::size_t end = text.size();
  while (end > first_end) {
    const std::size_t start = previous_start(text, end);
    std::size_t j = start;
    if (!trimmed(next_code_point(text, j))) break;
    end = start;
  }
  return text.substr(first, end - first);
}

}  // namespace quodra::base
