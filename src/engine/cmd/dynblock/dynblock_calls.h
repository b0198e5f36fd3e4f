// Structured calls on dynamic blocks: a block's model, a reference's state, grips and
// properties, setting a property and dragging a grip.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult blocks_dynamic_api(Session& session, const Json& args);
HandlerResult blocks_reference_api(Session& session, const Json& args);
HandlerResult blocks_reference_set_api(Session& session, const Json& args);
HandlerResult blocks_reference_grips_api(Session& session, const Json& args);
HandlerResult blocks_reference_grip_api(Session& session, const Json& args);

}  // namespace quodra::engine
