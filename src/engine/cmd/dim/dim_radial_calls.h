// The structured calls of radius and diameter dimensions: from a centre and a circle
// point, or from a circle or arc of the drawing with an optional text location.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {center, point} | {handle (circle or arc), at?} → {handle}.
HandlerResult dimradius_api(Session& session, const Json& args);
/// The same arguments; p15 is the picked circle point and defpt the far end.
HandlerResult dimdiameter_api(Session& session, const Json& args);

}  // namespace quodra::engine
