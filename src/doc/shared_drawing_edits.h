// The drawing steps of the session's entry points that add an entity to the active
// drawing and replace an entity's geometry there. The session (in the engine) finds
// the active slot, reports a missing one, and turns a DocError into its command error.
#pragma once

#include <expected>

#include "doc/drawing.h"

namespace quodra::doc {

/// Makes the shared drawing the caller's own (copy on write), creates the layer of
/// the properties when missing, takes a fresh handle and appends the entity to the
/// space (layouts matched exactly). Fails with the message "no such space" (the layer
/// and the handle stay used) or, before any change, when no handle is left.
std::expected<Handle, DocError> add_entity_to_space(SharedDrawing& drawing, const Space& space, Common common,
                                                    EntityKind geometry);

/// Makes the shared drawing the caller's own and runs set_entity_geometry on it.
std::expected<void, DocError> active_doc_set_entity_geometry(SharedDrawing& drawing, Handle h, EntityKind geometry);

}  // namespace quodra::doc
