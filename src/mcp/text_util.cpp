// Unicode white space and UTF-8 validity.
#include "mcp/text_util.h"

namespace quodra::mcp {

namespace {
// The white-space code points beyond ASCII, as UTF-8.
constexpr std::string_view kWideSpaces[] = {
    "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82", "\xe2\x80\x83",
    "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a",
    "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};

// The range from \t to \r takes in line feed, vertical tab and form feed as well.
bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Gives the byte length of the space found, or 0 for none. The text must not be empty, since
// front() is read at once; the trim loops test that first.
std::size_t space_at_front(std::string_view t) {
  if (ascii_space(t.front())) return 1;
  for (std::string_view m : kWideSpaces)
    if (t.starts_with(m)) return m.size();
  return 0;
}

// Each table entry starts with a lead byte, so in valid UTF-8 a match at the end cannot begin
// inside another character.
std::size_t space_at_back(std::string_view t) {
  if (ascii_space(t.back())) return 1;
  for (std::string_view m : kWideSpaces)
    if (t.ends_with(m)) return m.size();
  return 0;
}
}  // namespace

std::string_view trim_unicode_space(std::string_view s) {
  while (!s.empty()) {
    std::size_t n = space_at_front(s);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    std::size_t n = space_at_back(s);
    if (n == 0) break;
    s.remove_suffix(n);
  }
  return s;
}

namespace {
// The length of the valid sequence at the start; 0 when it is invalid.
std::size_t valid_sequence(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  std::size_t len;
  char32_t cp;
  if (c < 0x80) return 1;
  // c0 and c1 are left out because they could only begin overlong forms; 80 to bf are continuation
  // bytes and cannot lead.
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2, cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3, cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[k]);
    if ((d & 0xc0) != 0x80) return 0;
    // For e2 82 ac, cp goes from 2 to 0x82 to 0x20ac.
    cp = (cp << 6) | (d & 0x3f);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF. Two-byte forms need no test, as
  // c2 already starts at 0x80.
  if ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)))
    return 0;
  return len;
}
}  // namespace

std::optional<std::size_t> first_invalid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = valid_sequence(s.substr(i));
    if (n == 0) return i;
    i += n;
  }
  return std::nullopt;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = valid_sequence(s.substr(i));
    if (n == 0) {
      out += "\xef\xbf\xbd";
      // Only one byte is passed over, so a cut-off e2 82 gives two replacement characters.
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace quodra::mcp
