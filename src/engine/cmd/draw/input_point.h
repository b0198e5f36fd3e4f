// The point an input gives a draw command: a typed or clicked point, or the point of
// an object pick.
#pragma once

#include <optional>

#include "engine/session/command.h"

namespace quodra::engine {

inline std::optional<geom::Vec2> input_point(const CommandInput& in) {
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) return geom::Vec2{pt->x, pt->y};
  if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) return pk->pick.point;
  return std::nullopt;
}

}  // namespace quodra::engine
