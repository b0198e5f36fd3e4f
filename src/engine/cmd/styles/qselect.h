// Quick select: the selection replaced by the objects that pass a type, layer, colour
// and property test, and the description of what can be filtered.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult qselect_api(Session& session, const Json& args);
HandlerResult qselect_info_api(Session& session, const Json& args);

}  // namespace quodra::engine
