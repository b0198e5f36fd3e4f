// What the fillet and chamfer commands share: a point seen in plan.
#pragma once

#include "geom/types.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::fillet_detail {

inline geom::Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

}  // namespace quodra::engine::fillet_detail
