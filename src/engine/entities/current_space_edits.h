// Adding, replacing and removing entities of the current document's current space on
// behalf of a command, with the session's current properties for new objects.
#pragma once

#include <expected>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Adds the geometry to the current space (model space, or the current layout's paper
/// space) with the current properties; the new handle, or "no active document", or
/// the drawing's own failure as a message.
std::expected<doc::Handle, CommandError> add_entity_to_current_space(Session& session, doc::EntityKind geometry);

/// Replaces the geometry of an entity of the current document, keeping its properties
/// and handle.
std::expected<void, CommandError> set_current_entity_geometry(Session& session, doc::Handle handle,
                                                              doc::EntityKind geometry);

/// Removes the entity from whichever space holds it; false when nothing held it.
std::expected<bool, CommandError> remove_current_entity(Session& session, doc::Handle handle);

}  // namespace quodra::engine
