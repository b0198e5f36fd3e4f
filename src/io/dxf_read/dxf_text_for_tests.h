// For the tests that read DXF text they write out pair by pair.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quodra::io {

/// The text of the pairs, a code line and a value line each.
inline std::string dxf(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string s;
  for (const auto& [c, v] : pairs) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

/// The pairs of DXF text (a code line and a value line each, CR LF or LF), in order.
inline std::vector<std::pair<int, std::string>> dxf_pairs_of(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::size_t at = 0;
  auto line = [&] {
    std::size_t end = text.find('\n', at);
    std::string l = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
  };
  while (at < text.size()) {
    std::string code = line();
    std::string value = line();
    out.emplace_back(std::stoi(code), value);
  }
  return out;
}

/// The BLOCK and ENDBLK of a block holding one circle of radius 1 at the origin: the
/// circle's handle is the block's with "1" after it, the ENDBLK's with "2".
inline std::string dxf_block_of_a_circle(const std::string& handle, const std::string& owner, const std::string& name) {
  return dxf({{0, "BLOCK"}, {5, handle}, {330, owner}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"},
              {2, name}, {70, name.starts_with("*") ? "1" : "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {3, name},
              {1, ""}, {0, "CIRCLE"}, {5, handle + "1"}, {330, owner}, {100, "AcDbEntity"}, {8, "0"},
              {100, "AcDbCircle"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {0, "ENDBLK"},
              {5, handle + "2"}, {330, owner}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}});
}

}  // namespace quodra::io
