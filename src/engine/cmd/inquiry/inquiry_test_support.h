// What the inquiry tests share: the square loops their regions and hatches are made of.
#pragma once

#include "doc/entity/fill_kinds.h"

namespace quodra::engine::testing {

/// The square with its lower left corner at (x, y), counterclockwise; a hole unless `outer`.
inline doc::HatchLoop square(double x, double y, double size, bool outer = true) {
  return doc::HatchLoop{{{{x, y}}, {{x + size, y}}, {{x + size, y + size}}, {{x, y + size}}}, outer, {}};
}

}  // namespace quodra::engine::testing
