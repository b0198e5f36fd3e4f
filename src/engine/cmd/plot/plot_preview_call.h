// PREVIEW by structured call: one sheet as it plots under its page setup and plot style
// table, returned as a PNG picture.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult preview_handler(Session& session, const Json& args);

}  // namespace quodra::engine
