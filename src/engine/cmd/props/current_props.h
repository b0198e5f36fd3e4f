// The drawing-wide values new objects take: the current colour and lineweight, the
// global linetype scale, the current thickness, the point style and the limits.
#pragma once

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

HandlerResult color_api(Session& session, const Json& args);
HandlerResult lweight_api(Session& session, const Json& args);
HandlerResult ltscale_api(Session& session, const Json& args);
HandlerResult thickness_api(Session& session, const Json& args);
HandlerResult ddptype_api(Session& session, const Json& args);
HandlerResult limits_api(Session& session, const Json& args);

}  // namespace quodra::engine
