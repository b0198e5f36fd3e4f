// The drawing-wide values new objects take: the current colour and lineweight, the
// global linetype scale, the current thickness, the point style and the limits.
#pragma once

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// CECOLOR (256 ByLayer, 0 ByBlock, or the index; the nearest index for a true colour)
/// and CECOLOR_RGB, which is kept only while the colour is a true one.
void set_current_color(doc::Drawing& drawing, const doc::Color& color);

HandlerResult color_api(Session& session, const Json& args);
HandlerResult lweight_api(Session& session, const Json& args);
HandlerResult ltscale_api(Session& session, const Json& args);
HandlerResult thickness_api(Session& session, const Json& args);
HandlerResult ddptype_api(Session& session, const Json& args);
HandlerResult limits_api(Session& session, const Json& args);

}  // namespace quodra::engine
