// CAL and `cal` (expressions, unit conversions, the unit listing, picks) and RAZIVODUZ
// and `razivoduz.pick` (a point, distance, angle or intersection picked in the drawing).
// None of them changes the drawing.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

HandlerResult cal_handler(Session& session, const Json& args);
HandlerResult razivoduz_pick_handler(Session& session, const Json& args);

CommandSpec cal_entry();
CommandSpec razivoduz_pick_entry();

}  // namespace quodra::engine
