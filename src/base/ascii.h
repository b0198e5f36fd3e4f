// Names of styles, layers, blocks and the like compare ignoring ASCII letter case only:
// A-Z match a-z, every other byte (UTF-8 included) must match exactly.
#pragma once

#include <string>
#include <string_view>

namespace quodra::base {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

/// True when a and b are equal ignoring ASCII letter case.
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::string ascii_to_lower(std::string_view s);
std::string ascii_to_upper(std::string_view s);

/// True when the text holds an ASCII control character (U+0000 to U+001F or U+007F).
/// In UTF-8 these bytes never occur inside another character's encoding.
constexpr bool has_ascii_control(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

/// The text without leading and trailing ASCII white space (blank, tab, CR, LF, VT, FF).
std::string_view trim_ascii(std::string_view s);

}  // namespace quodra::base
