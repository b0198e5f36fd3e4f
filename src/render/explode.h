// Exploding one entity into simpler entities that draw the same.
#pragma once

#include <optional>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"

namespace quodra::render {

/// The pieces of the entity, in order, each with handle 0; none when the kind cannot
/// be exploded (or a block reference names a missing block). The drawing is not
/// changed. Pieces of everything but block references carry no extended data.
std::optional<std::vector<doc::Entity>> explode_entity(const doc::Drawing& drawing, const doc::Entity& entity);

/// A dimension's lines, arrowhead solids and middle-centre text, from its graphics.
std::vector<doc::Entity> explode_dimension(const doc::Drawing& drawing, const doc::Entity& entity);

}  // namespace quodra::render
