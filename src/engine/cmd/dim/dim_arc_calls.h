// The structured call of arc length dimensions.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {handle (an arc), at (a point on the dimension arc)} → {handle}.
HandlerResult dimarc_api(Session& session, const Json& args);

}  // namespace quodra::engine
