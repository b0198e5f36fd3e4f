// `usage`: which layers, blocks, text styles and linetypes the drawing uses, by what,
// and which of them PURGE would remove.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

HandlerResult usage_api(Session& session, const Json& args);
CommandSpec usage_entry();

}  // namespace quodra::engine
