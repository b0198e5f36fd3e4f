// FIND: the occurrences of a text in the text fields of the current space's objects,
// selected, or replaced everywhere in one change of the drawing.
#pragma once

#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// `{find, replace?, matchCase?, wholeWord?}` → `{matches: [{handle, type, count}], total, message}`.
HandlerResult find_handler(Session& session, const Json& args);

/// The handles of a match list, in list order: each object whose "handle" is a hex text.
/// Elements of any other form are passed over.
std::vector<doc::Handle> match_object_handles(const Json& matches);

CommandSpec find_entry();

}  // namespace quodra::engine
