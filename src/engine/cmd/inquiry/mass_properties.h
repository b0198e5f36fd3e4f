// MASSPROP: area, perimeter, extents, centroid, second moments, radii of gyration and
// principal moments of regions, as JSON and as the fixed-layout text report.
#pragma once

#include <string>

#include "doc/entity/region_measures.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// {handles? | handle?} → {regions: [...], selfCheck, message}; without handles the selection.
HandlerResult massprop_handler(Session& session, const Json& args);

/// The fifteen-line report of one region, values in the drawing's length units.
std::string massprop_report(const doc::RegionMassProperties& m, std::int64_t lunits, std::int64_t luprec);

std::expected<CommandPtr, CommandError> massprop_command_factory(Session& session);

}  // namespace quodra::engine
