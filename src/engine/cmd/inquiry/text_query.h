// The `texts` query: the readable text of the current space's texts, multiline texts,
// visible attributes and multileaders, filtered by contained text, layer and a window
// around the insertion points, one page at a time.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// The handler of `texts`; only reads the document.
HandlerResult texts_handler(Session& session, const Json& args);

CommandSpec texts_entry();

}  // namespace quodra::engine
