// The curves of an entity as object snap, tracking and picking see them, and the
// operations on them those share (line and arc pieces, full-turn arcs).
#pragma once

#include <vector>

#include "geom/curve.h"

namespace quodra::doc {
struct Drawing;
struct Entity;
}  // namespace quodra::doc

namespace quodra::engine {

using PointCurve = geom::CurvePoint;
/// A ray when `one_sided`, else a construction line; `direction` is unit or (0, 0).
using InfiniteLine = geom::InfiniteLine;
/// Closed: the last vertex joins the first.
using PolygonCurve = geom::CurvePolyline;

/// Segment (line or arc), Circle, Ellipse, Spline, Point, InfiniteLine, Polygon: the
/// drawing model's curves of an entity.
using Curve = geom::Curve;

/// The model's curves of the entity (texts, block references, dimensions, images, tables
/// and tolerances as one point), and for a multileader also each leader line's last leg
/// to the landing, which picking and snapping treat as part of the leader.
std::vector<Curve> entity_curves(const doc::Drawing& drawing, const doc::Entity& entity);

/// The line and arc pieces of a curve: circles as one arc from 0 to 0 (a full turn),
/// ellipses and splines flattened, infinite lines as a piece of ±1e7 around the base.
std::vector<geom::Segment> curve_to_segments(const Curve& curve);

/// One line per consecutive pair of points; none for fewer than two.
std::vector<geom::Segment> segments_between_points(const std::vector<geom::Vec2>& points);

/// The lines from point i to point (i + 1) modulo the number of points for each i of
/// [from, to), an index whose point does not exist being skipped: the sides of a closed
/// outline between two vertex positions.
std::vector<geom::Segment> ring_segments(const std::vector<geom::Vec2>& points, std::size_t from, std::size_t to);

/// An arc whose start and end angles differ by less than 1e-15 becomes the full arc
/// from 0 to 6.283185307178586, as intersections and nearest points need it.
geom::Segment full_turn_arc(const geom::Segment& s);

}  // namespace quodra::engine
