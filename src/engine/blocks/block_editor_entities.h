// A block edited as a working drawing's model space (moved so that its base point lies
// at the origin), turned back into the block's own entities.
#pragma once

#include "doc/entity_store.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// The working model space in block coordinates, in its draw order. An object that
/// was not changed keeps its stored record exactly, so a block opened and closed
/// unedited never takes on rounding from the move there and back; a changed or new
/// object is moved back by the base point; an erased one is left out. With the base
/// point at the origin the working store is answered as it is, shared.
doc::EntityStore block_entities_from_editor(const doc::EntityStore& stored, geom::Vec2 base_point,
                                            const doc::Drawing& working);

}  // namespace quodra::engine
