// Boxes that surely hold everything an entity draws, for leaving out entities that lie
// wholly outside a view; none where no cheap sure box exists (the entity is drawn).
#pragma once

#include <optional>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

/// A box that holds every point the entity's own geometry draws (curves, bands and
/// fills); none for kinds whose drawing reaches beyond their stored points (texts,
/// blocks, dimensions, points with markers, infinite lines and the rest).
std::optional<geom::Extents> cull_box(const doc::Entity& entity);

}  // namespace quodra::render
