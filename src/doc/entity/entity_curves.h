// Entity geometry as plane curves of the kernel, so that extents, picking, snapping,
// trimming and conversions can treat every kind through a handful of curve shapes; and
// the flattening of a helix into a fitted spline with a height per control point.
#pragma once

#include <vector>

#include "doc/entity/entity.h"
#include "geom/curve.h"

namespace quodra::doc {

/// Segment, Circle, Ellipse, Spline, Point, InfiniteLine or Polygon; x and y only.
using CurveGeom = geom::Curve;

/// The curves of the geometry in a fixed order per kind. Kinds that are not curves
/// (texts, references, dimensions, images, tables, tolerances) give one point, their
/// anchor; only Unknown gives none. Never fails.
std::vector<CurveGeom> entity_curves(const EntityKind& kind);

/// The faces of a polyface mesh as 3D faces: a face of three corners repeats the third
/// (and its hidden edge) as the fourth; a face naming a vertex the mesh lacks, or with
/// fewer than three corners, is left out.
std::vector<Face3d> polyface_faces(const Polyline3d& mesh);

struct FittedHelix {
  Spline spline;
  std::vector<double> heights;  ///< one elevation per control point
};

/// A spline through 8 points per turn (at least 4 in all) of the helix in plan, with
/// each control point's height taken at its Greville parameter. A helix whose points
/// are not all finite gives a spline without control points and no heights.
FittedHelix fit_helix(const Helix& helix);
Spline helix_spline(const Helix& helix);

/// The line and arc segments of every boundary loop of the region, loop after loop.
std::vector<geom::Segment> region_boundary_segments(const Region& region);

/// The helix with every field in a bounded range: non-finite values replaced, radii
/// positive up to 1e12, height within ±1e12, turns within 0.001 to 500.
Helix clamp_helix(const Helix& helix);

}  // namespace quodra::doc
