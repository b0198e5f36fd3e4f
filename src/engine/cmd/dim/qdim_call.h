// The structured quick dimension call: a whole set of objects dimensioned in one step.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {handles?, at, mode?, vertical?, datum?, add?, remove?, tolerance?} → {handles}.
HandlerResult qdim_api(Session& session, const Json& args);

}  // namespace quodra::engine
