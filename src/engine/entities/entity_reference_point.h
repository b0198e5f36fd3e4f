// One representative point of an entity: where its DXF record puts its first point.
#pragma once

#include <optional>

#include "doc/drawing.h"

namespace quodra::engine {

/// The first group-10 value that a group-20 value directly follows in the entity's DXF
/// record, as (x, y): reals as they are (0 when not finite), integers and flags as
/// numbers, texts read as reals (0 when they are none); none without such a pair.
std::optional<geom::Vec2> entity_reference_point(const doc::Drawing& drawing, const doc::Entity& entity);

}  // namespace quodra::engine
