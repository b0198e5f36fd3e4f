// The block reference record (also the block content of a multileader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/entity/text_kinds.h"

namespace quodra::doc {

struct Insert {
  std::string block;
  Vec3 insert;
  Vec3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  std::vector<Attrib> attribs;  // in order
  std::uint32_t cols = 1;       // a rectangular array of the block
  std::uint32_t rows = 1;
  double col_spacing = 0.0;
  double row_spacing = 0.0;
  friend bool operator==(const Insert&, const Insert&);
};

}  // namespace quodra::doc
