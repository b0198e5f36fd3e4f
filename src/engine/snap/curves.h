// The geometry-kernel curves of an entity as object snap, tracking and picking see
// them, and the operations on them those share (pieces, affine maps).
#pragma once

#include <variant>
#include <vector>

#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
struct Entity;
}  // namespace quodra::doc

namespace quodra::engine {

struct PointCurve {
  geom::Vec2 p;
  friend bool operator==(const PointCurve&, const PointCurve&) = default;
};
/// A ray when `one_sided`, else a construction line; `dir` is unit or (0, 0).
struct InfiniteLine {
  geom::Vec2 base;
  geom::Vec2 dir;
  bool one_sided = false;
  friend bool operator==(const InfiniteLine&, const InfiniteLine&) = default;
};
/// Closed: the last vertex joins the first.
struct PolygonCurve {
  std::vector<geom::Vec2> points;
  friend bool operator==(const PolygonCurve&, const PolygonCurve&) = default;
};

/// Segment (line or arc), Circle, Ellipse, Spline, Point, InfiniteLine, Polygon.
using Curve = std::variant<geom::Segment, geom::CircleGeom, geom::EllipseGeom, geom::Spline, PointCurve, InfiniteLine,
                           PolygonCurve>;

/// The curves of an entity in its space's coordinates. Texts, block references,
/// dimensions, images, tables and tolerances give one Point curve at their insertion.
std::vector<Curve> entity_curves(const doc::Drawing& drawing, const doc::Entity& entity);

/// The line and arc pieces of a curve: circles as one arc from 0 to 0 (a full turn),
/// ellipses and splines flattened, infinite lines as a piece of ±1e7 around the base.
std::vector<geom::Segment> curve_to_segments(const Curve& curve);

/// The ellipse under an affine map, with its parameter range carried over.
geom::EllipseGeom transform_ellipse_affine(const geom::EllipseGeom& e, const geom::Affine2& t);
/// The curve under an affine map; circles and arcs become ellipses under a non-uniform map.
Curve transform_curve_affine(const Curve& c, const geom::Affine2& t);

/// An arc whose start and end angles differ by less than 1e-15 becomes the full arc
/// from 0 to 6.283185307178586, as intersections and nearest points need it.
geom::Segment full_turn_arc(const geom::Segment& s);

}  // namespace quodra::engine
