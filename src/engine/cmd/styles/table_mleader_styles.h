// The tablestyle and mleaderstyle calls: create or change a style, make it current,
// answer the list.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult tablestyle_api(Session& session, const Json& args);
HandlerResult mleaderstyle_api(Session& session, const Json& args);

}  // namespace quodra::engine
