// The `rectang` structured call: a closed polyline rectangle by corners, dimensions
// or area, rotated, with fillets or chamfers, a width, an elevation and a thickness.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult rectang_api(Session& session, const Json& args);

}  // namespace quodra::engine
