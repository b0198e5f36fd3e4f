// Working in model space through a floating viewport of the current layout (MSPACE)
// and on the sheet again (PSPACE).
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {handle?: viewport, at?: [x, y] sheet point} → {viewport}; without either, the
/// active viewport when still usable, else the first one.
HandlerResult mspace_api(Session& session, const Json& args);
/// → {space: "paper"}
HandlerResult pspace_api(Session& session, const Json& args);

}  // namespace quodra::engine
