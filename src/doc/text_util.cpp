// Unicode white space and character cuts over UTF-8 text.
#include "doc/text_util.h"

namespace quodra::doc {

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length (1 for an invalid byte, with
// c set to U+FFFD, which is not white space).
std::size_t decode(std::string_view s, std::size_t i, char32_t& c) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char b0 = b(0);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    c = 0xFFFD;
    return 1;
  }
  if (len == 1) {
    c = b0;
    return 1;
  }
  char32_t v = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) {
      c = 0xFFFD;
      return 1;
    }
    v = (v << 6) | (b(k) & 0x3F);
  }
  c = v;
  return len;
}

}  // namespace

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    char32_t c;
    std::size_t len = decode(s, begin, c);
    if (!is_unicode_space(c)) break;
    begin += len;
  }
  // Walk forward to find the end of the last non-space character.
  std::size_t end = begin, i = begin;
  while (i < s.size()) {
    char32_t c;
    std::size_t len = decode(s, i, c);
    i += len;
    if (!is_unicode_space(c)) end = i;
  }
  return s.substr(begin, end - begin);
}

std::string cut_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    char32_t c;
    i += decode(s, i, c);
    ++count;
  }
  return std::string(s.substr(0, i));
}

}  // namespace quodra::doc
