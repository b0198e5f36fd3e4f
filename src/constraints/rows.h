// One row per constraint as callers are shown it: its kind, the handles it binds, where
// its glyph sits, the value it measures and whether it holds now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::constraints {

struct ConstraintRow {
  std::uint32_t id = 0;
  std::string kind;  // display name
  bool dimensional = false;
  std::vector<std::string> handles;  // upper-case hexadecimal
  std::vector<geom::Vec2> anchors;   // one per reference that has a place to show
  std::string name, expr;
  std::optional<double> value;       // a dimensional constraint's measured value, when finite
  bool satisfied = false;
};

std::vector<ConstraintRow> constraint_rows(const doc::Drawing& d);

}  // namespace quodra::constraints
