// STATUS and `status`: object count, model-space limits and extents, and the current
// layer, colour and linetype of the active drawing, as one text.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

HandlerResult status_api(Session& session, const Json& args);

CommandSpec status_entry();

}  // namespace quodra::engine
