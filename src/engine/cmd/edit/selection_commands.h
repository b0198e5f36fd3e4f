// The selection commands of the Edit family: select by handles or a window, select
// every shown and unlocked object, and clear the selection.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult select_api(Session& session, const Json& args);
HandlerResult selectall_api(Session& session, const Json& args);
HandlerResult deselect_all_api(Session& session, const Json& args);

}  // namespace quodra::engine
