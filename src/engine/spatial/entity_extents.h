// The box an entity covers in its space, kind by kind, for the spatial index and the
// after-command coordinate check. Boxes are conservative where a kind is curved or
// laid out (texts), never smaller than the defining points.
#pragma once

#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
struct Entity;
}  // namespace quodra::doc

namespace quodra::engine {

/// The entity's box; empty when it has no extent. Unlike `Extents::add`, numbers that
/// overflowed stay in the box (an infinite corner), so callers can tell them apart.
/// Block references recurse into their block, at most 16 levels deep.
geom::Extents entity_extents(const doc::Drawing& drawing, const doc::Entity& entity);

}  // namespace quodra::engine
