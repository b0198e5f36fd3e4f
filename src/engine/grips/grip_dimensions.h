// The dynamic dimensions offered beside a grip while it is stretched: a line's length and
// angle from its fixed end, a polyline vertex's from its straight neighbours, a circle's
// radius.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// One dynamic dimension: the fixed point it is measured from, its value now (drawing
/// units, or radians for the angles) and its kind.
struct DynamicDimension {
  geom::Vec2 anchor;
  double value = 0.0;
  /// 0 resulting length, 1 length change, 2 absolute angle, 3 angle change, 4 arc radius;
  /// bit 1 << kind of DYNDIGRIP selects it.
  std::uint8_t kind = 0;
  friend bool operator==(const DynamicDimension&, const DynamicDimension&) = default;
};

/// The dimensions of the grip the active prompt names, in display order, as DYNMODE,
/// DYNDIVIS and DYNDIGRIP choose them; empty when dynamic input is off, no grip is being
/// stretched, or the grip has no fixed point to measure from.
std::vector<DynamicDimension> grip_dynamic_dimensions(Session& session);

}  // namespace quodra::engine
