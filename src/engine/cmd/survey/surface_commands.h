// Measuring on the ground surface inside a boundary: the surface area and the cut and
// fill volumes to a formation level. Neither changes the drawing.
#pragma once

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "survey/ground_surface.h"

namespace quodra::engine {

struct Session;

/// {plan, covered, sloped, uncovered, message} for the boundary object.
HandlerResult surface_area_report(Session& session, const survey::GroundSurface& surface, doc::Handle boundary);
/// {plan, covered, cut, fill, net, level, csv, message} of the ground between the
/// boundary object and the formation level.
HandlerResult volume_report(Session& session, const survey::GroundSurface& surface, doc::Handle boundary, double level);
/// The `surfacearea` call: {boundary, layer?}.
HandlerResult surfacearea_api(Session& session, const Json& args);
/// The `surveyvolume` call: {boundary, level, layer?}.
HandlerResult surveyvolume_api(Session& session, const Json& args);

}  // namespace quodra::engine
