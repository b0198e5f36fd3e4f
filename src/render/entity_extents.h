// The drawing extents for rendering, export and the engine: the document store's one
// measure (doc/extents/extents.h), under the names these callers use.
#pragma once

#include "doc/extents/extents.h"

namespace quodra::render {

/// One measuring pass shared by many entity boxes (the spatial index's bulk build).
using ExtentsMemo = doc::BlockExtentsCache;

inline geom::Extents entity_extents(const doc::Drawing& drawing, const doc::Entity& entity) {
  return doc::entity_extents(drawing, entity);
}
inline geom::Extents entity_extents(const doc::Drawing& drawing, const doc::Entity& entity, ExtentsMemo& memo) {
  return doc::entity_extents_at_scale(drawing, entity, 0, false, memo);
}
using doc::space_extents;

}  // namespace quodra::render
