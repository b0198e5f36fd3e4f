// What the dimension-edit calls share: the refusal of a call's arguments and a point
// seen in plan.
#pragma once

#include <string>
#include <string_view>

#include "engine/args/call_args.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::dimedit_detail {

inline CommandError bad(std::string_view command, std::string_view message) {
  return invalid_params(command, std::string(message));
}

inline geom::Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

}  // namespace quodra::engine::dimedit_detail
