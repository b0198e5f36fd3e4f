// The carrier curves of picked objects for fillet, chamfer, trim and extend, and where
// two of them meet or a circle of a given radius touches both.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::geom {

/// The infinite line through two points, t = 0 at `start` and 1 at `end`.
struct ContactLine {
  Vec2 start;
  Vec2 end;
};
/// Line, full circle (t the angle), full ellipse (its arc limits never read), or a spline
/// over its whole domain.
using ContactCurve = std::variant<ContactLine, CircleGeom, EllipseGeom, Spline>;

/// The parameter stretch worth searching; `bounded` (splines only) clamps moved
/// parameters into it.
struct CurveDomain {
  double t0 = 0.0;
  double t1 = 0.0;
  bool bounded = false;
};

/// One offset sample: a parameter and the moved point there.
struct OffsetSample {
  double t = 0.0;
  Vec2 p;
};
using OffsetRun = std::vector<OffsetSample>;

struct CurveContact {
  Vec2 point_a;  ///< on the first curve at t_a
  Vec2 point_b;  ///< on the second curve at t_b
  Vec2 center;   ///< the fillet centre (the crossing itself for radius 0)
  double t_a = 0.0;
  double t_b = 0.0;
};

Vec2 contact_curve_point(const ContactCurve& c, double t);
/// Lines: the stretch covering the box; circles and ellipses 0 to 2π; splines their domain.
std::optional<CurveDomain> contact_curve_domain(const ContactCurve& c, const Extents& box);
/// The point moved by d along the left normal; none where there is no normal or the
/// result is not finite.
std::optional<Vec2> contact_curve_offset_point(const ContactCurve& c, double t, double d);
/// The offset curve over [t0, t1] as runs of at least two samples, split where points fail.
std::vector<OffsetRun> sample_offset_runs(const ContactCurve& c, double t0, double t1, double d);

/// The crossings of the two carriers (radius 0) or the centres of every circle of that
/// radius tangent to both, at most 64, under a fixed work budget. The picks widen the
/// searched region only.
std::vector<CurveContact> curve_contacts(const ContactCurve& a, const ContactCurve& b, double radius,
                                         const std::vector<Vec2>& picks);

}  // namespace quodra::geom
