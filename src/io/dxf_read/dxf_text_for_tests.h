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
