// Named groups of entities kept by a drawing.
#pragma once

#include <string>
#include <vector>

#include "doc/handle.h"

namespace quodra::doc {

struct DrawingGroup {
  std::string name;
  std::string description;
  std::vector<Handle> members;  // in order
  bool selectable = true;
  friend bool operator==(const DrawingGroup&, const DrawingGroup&) = default;
};

}  // namespace quodra::doc
