// One piece of geometry as the kernel sees an entity, its affine transform, the
// extrusion frame of the arbitrary axis algorithm, and the box of a repeated box.
#pragma once

#include <array>
#include <variant>
#include <vector>

#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::geom {

struct CurvePoint {
  Vec2 p;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};
/// A ray (one-sided) or a construction line through `base`.
struct InfiniteLine {
  Vec2 base;
  Vec2 direction;  ///< unit length or zero
  bool one_sided = false;
  friend bool operator==(const InfiniteLine&, const InfiniteLine&) = default;
};
struct CurvePolyline {
  std::vector<Vec2> points;
  friend bool operator==(const CurvePolyline&, const CurvePolyline&) = default;
};
using Curve = std::variant<Segment, CircleGeom, EllipseGeom, Spline, CurvePoint, InfiniteLine, CurvePolyline>;

/// A 4×4 homogeneous transform of 3D points, row by row.
using Mat4 = std::array<double, 16>;

/// The image ellipse: new principal axes from the images of the two conjugate semi-axes,
/// ratio at most 1, parameters shifted by the axis turn (exchanged when mirrored); a full
/// turn stays 0 to 2π.
EllipseGeom ellipse_transform_affine(const EllipseGeom& e, const Affine2& t);

/// The curve under the transform; circles and arcs stay circular under similarities and
/// become elliptical arcs otherwise. Spline end tangents are turned as the curve is.
Curve transform_curve_affine(const Curve& c, const Affine2& t);

/// The object-to-world frame of an extrusion direction (the identity for +z or zero).
Mat4 ocs_matrix(const Vec3& extrusion);

/// The box of four corners repeated at every offset; the empty box without offsets.
Extents array_corner_extents(const std::array<Vec2, 4>& corners, const std::vector<Vec2>& offsets);

}  // namespace quodra::geom
