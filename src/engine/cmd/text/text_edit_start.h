// Editing one text in place where the user double-clicked it.
#pragma once

#include "doc/entity/entity.h"
#include "engine/session/operations.h"
#include "geom/types.h"

namespace quodra::engine {

/// Starts TEXTEDIT in Single mode on a Text or MText picked at a point: the in-place
/// editor opens on it, and the command ends after that one edit.
Outcome start_text_edit_at(Session& session, doc::Handle handle, geom::Vec2 point);

}  // namespace quodra::engine
