// The point modifiers typed in front of a point (from, mid-between, filters, angle and
// object snap overrides, tracking) as the session stacks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/session/typed_point.h"
#include "geom/types.h"

namespace quodra::engine {

/// One entry of the point-modifier stack. `stored` is the point an entry keeps while it
/// waits for the next one (the base of from, the first point of mid-between, the point a
/// filter takes coordinates from, the current tracking point, the pick of the first
/// object of an intersection).
struct PointModifier {
  enum class Kind : std::uint8_t { From, MidBetween, Filter, AngleOverride, SnapOverride, SnapSecond, TempTrack, Tracking };
  Kind kind = Kind::From;
  FilterAxes filter;         // Filter
  std::uint32_t modes = 0;   // SnapOverride, SnapSecond: the object snap bits
  geom::Vec2 base, dir;      // AngleOverride: the line the point is projected onto
  std::optional<geom::Vec2> stored;
  double stored_z = 0;  // Filter, MidBetween: the z of the stored point
  friend bool operator==(const PointModifier&, const PointModifier&) = default;
};

/// The stack never holds more: a 33rd modifier is refused.
inline constexpr std::size_t kMaxPointModifiers = 32;

}  // namespace quodra::engine
