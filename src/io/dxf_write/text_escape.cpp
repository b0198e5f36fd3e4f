// Caret escaping, chunking and byte-limited cuts of text values.
#include "io/dxf_write/text_escape.h"

#include <algorithm>
#include <cstdint>

#include "dxf/modeler_lines.h"

namespace quodra::io {

namespace {

// Length of the UTF-8 sequence starting with lead byte c (1 for stray bytes).
std::size_t utf8_len(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// Gives the step a scan may take from i, which must be below the size. A cut-off or malformed
// sequence counts as one byte, so a scan advances by at least one and never passes the end: a text
// ending in E2 82 is stepped over as two single bytes, not as a three-byte character.
std::size_t char_len_at(std::string_view s, std::size_t i) {
  std::size_t n = utf8_len(static_cast<unsigned char>(s[i]));
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// Testing n first guarantees that the second byte exists. It needs no lower bound, since
// char_len_at gives 2 only when that byte is 80..BF.
bool is_c1(std::string_view s, std::size_t i, std::size_t n) {
  // U+0080..U+009F are C2 80 .. C2 9F.
  return n == 2 && static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

}  // namespace

std::string dxf_caret_escape(std::string_view text) {
  bool plain = true;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = char_len_at(text, i);
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A stray byte of 0x80 or above also has n == 1 but matches nothing here, so malformed input
    // passes through unchanged.
    if ((n == 1 && (c < 0x20 || c == 0x7F || c == '^')) || is_c1(text, i, n)) {
      plain = false;
      break;
    }
    i += n;
  }
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = char_len_at(text, i);
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (n == 1 && c == '\t') {
      out += "^I";
    } else if (n == 1 && c == '\n') {
      out += "^J";
    } else if (n == 1 && c == '^') {
      // The space keeps a literal caret from forming a code with the next character: "^I" becomes
      // "^ I", which is not a tab.
      out += "^ ";
    } else if ((n == 1 && (c < 0x20 || c == 0x7F)) || is_c1(text, i, n)) {
      // dropped: a line of a text file cannot carry it
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

// The same rule as a modeller line's: "^ " is a caret, any other caret stays.
std::string unescape_caret_space(std::string_view text) { return dxf::unescape_modeler_line(text); }

// Unlike dxf_caret_escape this drops nothing: every control character below 0x20 gets a code,
// while DEL and C1 stay as they are.
std::string escape_caret(std::string_view text) {
  // Without the cast, UTF-8 bytes would be negative where char is signed and would pass for
  // control characters.
  auto is_control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  auto special = [&](char c) { return c == '^' || is_control(c); };
  if (std::none_of(text.begin(), text.end(), special)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '^') {
      out += "^ ";
    } else if (is_control(c)) {
      out += '^';
      // Line feed is 10, and 10 + 64 is 74, so it is written "^J".
      out += char(c + '@');
    } else {
      out += c;
    }
  }
  return out;
}

// The pieces are views into text, so the caller must keep its storage alive while using them.
std::vector<std::string_view> split_text_chunks(std::string_view text, std::size_t max_chars) {
  std::vector<std::string_view> out;
  std::size_t start = 0, chars = 0, i = 0;
  while (i < text.size()) {
    // The cut waits for a further character, so exactly 250 characters give one piece with no
    // empty one after it, and 251 give pieces of 250 and 1.
    if (chars == max_chars) {
      out.push_back(text.substr(start, i - start));
      start = i;
      chars = 0;
    }
    i += char_len_at(text, i);
    ++chars;
  }
  out.push_back(text.substr(start));
  return out;
}

std::size_t xdata_text_prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = char_len_at(text, i);
    // A two-byte character starting at offset 254 would end at 256, so the prefix stops at 254
    // bytes.
    if (i + n > 255) break;
    i += n;
  }
  return i;
}

std::string_view truncate_to_255_bytes(std::string_view text) { return text.substr(0, xdata_text_prefix(text)); }

}  // namespace quodra::io
