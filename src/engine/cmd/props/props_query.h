// The two calls that only read: the description of the chosen objects (or of the
// current properties when nothing is chosen) and the rows the properties palette shows.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {handles?} → {count, objects} or, with nothing chosen, the current-properties summary.
HandlerResult properties_query(Session& session, const Json& args);
/// {handles?, type?} → the grouped property rows.
HandlerResult properties_describe(Session& session, const Json& args);

}  // namespace quodra::engine
