// AREA and `area`: the area and perimeter of a point boundary or of objects, with
// added and subtracted running totals; in its volume form (MEASUREGEOM's Volume) each
// area becomes the base of a prism of a given height.
#pragma once

#include <string>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// "Area = …, Perimeter = …" in the drawing's length units.
std::string area_message(const Session& session, double area, double perimeter);

HandlerResult area_api(Session& session, const Json& args);

/// The interactive command, named AREA in both forms.
CommandPtr make_area_command(bool volume);

CommandSpec area_entry();

}  // namespace quodra::engine
