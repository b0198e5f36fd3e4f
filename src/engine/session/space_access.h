// The entity store of the space that receives new objects in the current document.
#pragma once

#include "doc/entity_store.h"
#include "engine/session/session.h"

namespace quodra::engine {

/// Model space, or the current layout's paper space; null without a document.
const doc::EntityStore* current_space_store(const Session& session);

}  // namespace quodra::engine
