// ASCII digit tests that several document readers share.
#pragma once

#include <string_view>

namespace quodra::doc::detail {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Whether s is one or more ASCII digits.
inline bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

}  // namespace quodra::doc::detail
