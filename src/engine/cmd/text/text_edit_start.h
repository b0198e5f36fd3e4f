// Editing one text in place where the user double-clicked it.
#pragma once

#include <variant>

#include "doc/entity/entity.h"
#include "engine/session/operations.h"
#include "geom/types.h"

namespace quodra::engine {

/// A start refused because a command or a routine holds the session: the TEXTEDIT
/// prepared for the object, to start once the session is free.
struct TextEditDeclined {
  CommandPtr prepared;
};

/// Starts TEXTEDIT in Single mode on a Text or MText picked at a point: the in-place
/// editor opens on it, and the command ends after that one edit. Declined while a
/// command runs or a routine is running; the object's own refusal comes back as an error.
std::variant<Outcome, TextEditDeclined> start_text_edit_in_place(Session& session, doc::Handle handle,
                                                                 geom::Vec2 point);

/// Edits the object in place, making room for it when the session is busy: a realtime
/// pan ends, text pending in an open editor is committed (a refused commit is the
/// outcome), and the running command is cancelled before the start is tried again.
Outcome edit_text_object(Session& session, doc::Handle handle, geom::Vec2 point);

}  // namespace quodra::engine
