// The entity store of the space that receives new objects in the current document.
#pragma once

#include "doc/entity_store.h"
#include "engine/session/session.h"
#include "geom/types.h"

namespace quodra::engine {

/// Model space, or the current layout's paper space; null without a document.
const doc::EntityStore* current_space_store(const Session& session);

/// The box of the objects of a space that zoom and plot to: visible, not hidden, not on
/// a frozen layer. A layer that is off still counts, so that turning details off does
/// not shrink the extents; objects without a finite box (rays, construction lines) take
/// no part.
geom::Extents shown_extents(const doc::Drawing& d, const doc::EntityStore& store);

/// shown_extents of a store of the slot's drawing, measured once for each drawing.
geom::Extents shown_extents(const DocumentSlot& slot, const doc::EntityStore& store);
/// The box the inquiries report and bound areas by: only what is shown counts, so
/// layers that are off take no part either. Measured once for each drawing too.
geom::Extents inquiry_extents(const DocumentSlot& slot, const doc::EntityStore& store);

}  // namespace quodra::engine
