// FIND: the occurrences of a text in the text fields of the current space's objects,
// selected, or replaced everywhere in one change of the drawing.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// `{find, replace?, matchCase?, wholeWord?}` → `{matches: [{handle, type, count}], total, message}`.
HandlerResult find_handler(Session& session, const Json& args);

CommandSpec find_entry();

}  // namespace quodra::engine
