// The curve a spline or ellipse offset samples: points, unit tangents and offset points
// at a parameter, and what happens at a sharp corner (an arc round the outside, or a trim
// where the two offset branches cross on the inside).
#pragma once

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::geom {

/// A spline over its domain; when periodic (and lo < hi) parameters are wrapped into it.
struct SplineSource {
  bool periodic = false;
  double lo = 0.0;
  double hi = 1.0;
  const Spline* spline = nullptr;  ///< owned by the caller for the length of one offset
};
/// The full ellipse (its arc limits only give the tangent fallback its sweep), or a spline.
using OffsetSource = std::variant<EllipseGeom, SplineSource>;

struct NoCorner {};
/// Around the corner on a circle of radius |d| about `center`, at the listed angles.
struct CornerArc {
  Vec2 center;
  std::vector<double> angles;
};
/// The corner turns towards the offset side: the branches cross and are trimmed.
struct CornerOverlap {};
using CornerJoin = std::variant<NoCorner, CornerArc, CornerOverlap>;

Vec2 source_point_at(const OffsetSource& src, double t);
/// The unit tangent at t − back; where the derivative fails, the direction of a short
/// chord; none when that fails too.
std::optional<Vec2> source_tangent_at(const OffsetSource& src, double t, double back);
/// The point at t moved by d along the left normal of the tangent at t − back.
std::optional<Vec2> source_offset_point(const OffsetSource& src, double t, double d, double back);

/// a + i·(b − a)/n for i = 0 … n (n at least 1), the last exactly b.
std::vector<double> arc_angles(double a, double b, std::size_t n);

/// The join at corner C between the incoming and outgoing unit tangents for offset d.
CornerJoin corner_join(Vec2 c, Vec2 t_in, Vec2 t_out, double d);

/// t1 in (G, U) and t2 in (U, H) whose offset points coincide, by Newton's method.
std::optional<std::pair<double, double>> corner_trim_params(const OffsetSource& src, double u, double g, double h,
                                                           double d);

}  // namespace quodra::geom
