// The carriers and cuts of the numeric fillet, where an ellipse or a spline takes part.
#pragma once

#include <optional>

#include "engine/cmd/fillet/fillet_ops.h"
#include "geom/curve_contacts.h"

namespace quodra::engine {

/// Lines longer than 1e-12, circles and arcs (their circle), ellipses and elliptical
/// arcs (the whole ellipse), valid splines; none for the rest.
std::optional<geom::ContactCurve> fillet_curve_from_entity(const doc::EntityKind& geometry);

/// The object cut at its contact (parameter t: the ellipse's angle or the spline's
/// parameter), keeping the picked side: a whole ellipse, a closed spline and a circle
/// stay; none when the cut cannot be made or the kind is not cut.
std::optional<FilletTrim> cut_curve_at_fillet(const doc::EntityKind& geometry, geom::Vec2 pick, double t,
                                              geom::Vec2 contact);

}  // namespace quodra::engine
