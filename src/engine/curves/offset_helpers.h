// The geometric helpers of offsetting by a through point and of breaking a chain: the
// distance from a curve to a point, the side of a spline or ellipse a point lies on,
// the offset curves of splines and ellipses towards a point, the part of a chain of
// pieces between two lengths, and the erase and layer flags of OFFSET.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The distance an offset through the point needs: lines, rays and construction lines
/// as infinite lines, circles and arcs by their whole circle, ellipses by their whole
/// curve, splines by their nearest point, polylines by the line or circle carrying the
/// nearest piece (at a corner the larger of the two). None for other kinds and for a
/// result that is not finite.
std::optional<double> through_point_distance(const doc::EntityKind& geometry, geom::Vec2 point);

/// +d when the point lies left of a spline's or an ellipse's direction at its nearest
/// point, else −d; none for other kinds or when no nearest point is found.
std::optional<double> offset_signed_distance(const doc::EntityKind& geometry, double d, geom::Vec2 point);

/// The offset of the curve at distance d on the point's side, as a spline within
/// d × 5e-5; none when the nearest point or the offset cannot be found.
std::optional<geom::Spline> offset_spline_toward(const geom::Spline& spline, double d, geom::Vec2 point);
std::optional<geom::Spline> offset_ellipse_toward(const doc::Ellipse& ellipse, double d, geom::Vec2 point);

/// The vertices (widths 0) of the part of the chain between two lengths along it.
std::vector<geom::PolyVertex> segments_sub_polyline(const std::vector<geom::Segment>& segments, double from,
                                                    double to);

/// OFFSET's flags: erase the source (OFFSETERASE), copies on the current layer
/// (OFFSETLAYER a non-zero whole number; false without a drawing).
std::pair<bool, bool> offset_option_flags(const Session& session);

}  // namespace quodra::engine
