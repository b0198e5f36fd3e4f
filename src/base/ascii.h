// Names of styles, layers, blocks and the like compare ignoring ASCII letter case only:
// A-Z match a-z, every other byte (UTF-8 included) must match exactly.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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

/// The index of the first name equal to the key ignoring ASCII case; nothing when none is.
/// `name_of` gives the name of a member (the member itself for a list of texts).
template <class Range, class NameOf = std::identity>
std::optional<std::size_t> find_named_ci(const Range& names, std::string_view key, NameOf name_of = {}) {
  std::size_t i = 0;
  for (const auto& n : names) {
    if (ascii_iequal(std::string_view(std::invoke(name_of, n)), key)) return i;
    ++i;
  }
  return std::nullopt;
}

/// True when the name starts with the prefix ignoring ASCII case and the prefix ends on a
/// character boundary of the name (the next byte is no UTF-8 continuation byte).
constexpr bool has_prefix_ci(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size() || !ascii_iequal(name.substr(0, prefix.size()), prefix)) return false;
  return name.size() == prefix.size() || (static_cast<unsigned char>(name[prefix.size()]) & 0xC0) != 0x80;
}

/// The first member in [first, last) whose name starts with the prefix (has_prefix_ci), or
/// `last`. Calling again from the member after a match gives the next one.
template <class It, class NameOf = std::identity>
It find_prefixed_ci(It first, It last, std::string_view prefix, NameOf name_of = {}) {
  for (; first != last; ++first)
    if (has_prefix_ci(std::string_view(std::invoke(name_of, *first)), prefix)) break;
  return first;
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
