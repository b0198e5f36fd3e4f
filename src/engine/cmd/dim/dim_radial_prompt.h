// The point prompt of the radial, angular and arc length commands: a point or Enter,
// with keywords and a rubber band from a base point where the step has one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/prompt.h"

namespace quodra::engine {

inline Prompt dim_point_prompt(std::string_view text, const std::vector<std::string>& keywords = {},
                               std::optional<geom::Vec2> base = std::nullopt) {
  Prompt p = prompt_with_keywords(new_prompt(text, true, false, false, false, true), keywords);
  p.base_point = base;
  return p;
}

}  // namespace quodra::engine
