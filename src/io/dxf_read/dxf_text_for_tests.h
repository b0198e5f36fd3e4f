// For the tests that read DXF text they write out pair by pair.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace quodra::io {

/// The text of the pairs, a code line and a value line each.
inline std::string dxf(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string s;
  for (const auto& [c, v] : pairs) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

}  // namespace quodra::io
