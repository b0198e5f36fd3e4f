// A deferred tangent or perpendicular snap: the object picked and where, kept until
// the other end of the line settles the point on it.
#pragma once

#include <cstdint>
#include <variant>

#include "geom/types.h"

namespace quodra::engine {

struct DeferredCircle {
  geom::Vec2 center;
  double radius = 0;
  friend bool operator==(const DeferredCircle&, const DeferredCircle&) = default;
};
/// Angles normalised into [0, 2π).
struct DeferredArc {
  geom::Vec2 center;
  double radius = 0, start = 0, end = 0;
  friend bool operator==(const DeferredArc&, const DeferredArc&) = default;
};
struct DeferredLine {
  geom::Vec2 a, b;
  friend bool operator==(const DeferredLine&, const DeferredLine&) = default;
};
using DeferredGeom = std::variant<DeferredCircle, DeferredArc, DeferredLine>;

/// One end of a line given by a deferred snap: the geometry, its mode (the object snap
/// bit, perpendicular 128 or tangent 256) and the pick point.
struct DeferredSnap {
  DeferredGeom geom;
  std::uint32_t mode = 0;
  geom::Vec2 pick;
  friend bool operator==(const DeferredSnap&, const DeferredSnap&) = default;
};
/// A line end: a plain point or a deferred snap.
using LineEnd = std::variant<geom::Vec2, DeferredSnap>;

}  // namespace quodra::engine
