// Adding, replacing and removing entities of the current document's current space on
// behalf of a command, with the session's current properties for new objects.
#pragma once

#include <expected>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Adds the geometry to the current space (model space, or the current layout's paper
/// space) with the current properties; the new handle, or "no active document", or
/// the drawing's own failure as a message.
std::expected<doc::Handle, CommandError> add_entity_to_current_space(Session& session, doc::EntityKind geometry);

/// Adds an entity to a space of the active drawing: the drawing is made the session's
/// own, the layer of the properties created when missing, a fresh handle taken and the
/// entity appended to the space (layouts matched exactly). Fails with "no active
/// document", with "no such space" (the layer and the handle stay used), or, before any
/// change, when no handle is left.
std::expected<doc::Handle, CommandError> add_entity_to_space(Session& session, const doc::Space& space,
                                                             doc::Common common, doc::EntityKind geometry);

/// Replaces the geometry of an entity of the active drawing, keeping its properties
/// and handle; a handle no space holds fails with the drawing's own message.
std::expected<void, CommandError> active_doc_set_entity_geometry(Session& session, doc::Handle handle,
                                                                 doc::EntityKind geometry);

/// Removes the entity from whichever space holds it; false when nothing held it.
std::expected<bool, CommandError> remove_current_entity(Session& session, doc::Handle handle);

}  // namespace quodra::engine
