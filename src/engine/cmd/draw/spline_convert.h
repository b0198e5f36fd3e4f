// Turning straight-segment polylines into splines fitted through their vertices, in
// place: the entity keeps its handle and properties, only its geometry changes.
#pragma once

#include <expected>
#include <string_view>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "geom/spline.h"

namespace quodra::engine {

/// The spline through a planar polyline's vertices with its closed flag, or why it
/// cannot be made ("it is not a polyline", "it has arc segments", "it is not planar",
/// "it has too few or too many vertices", "it has too few vertices to close").
std::expected<geom::Spline, std::string_view> polyline_to_spline(const doc::EntityKind& geometry,
                                                                 const geom::FitOptions& opts);

/// The `object` form of the `spline` call: {object: handle | true, handles?, knots?,
/// tolerance?, startTangent?, endTangent?} → {handles} of the converted polylines.
HandlerResult spline_convert_api(Session& session, const Json& args);

}  // namespace quodra::engine
