// Circles tangent to picked objects: of a given radius tangent to two, and
// tangent to three; among the solutions the one whose contact points lie
// nearest the picks.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// An object a tangent circle touches: an infinite line through a and b, or a
/// whole circle (an arc is given as its circle).
struct TangentLine {
  Vec2 a, b;
};
using TangentCurve = std::variant<TangentLine, CircleGeom>;

/// One picked object: its tangent curve and the point it was picked at, which
/// decides which of the possible circles is meant.
struct TangentPick {
  TangentCurve curve;
  Vec2 point;
};

/// The curves at distance r from a target: a circle's two concentric circles (the inner
/// one only when it has a size), a line's two parallels, left of a→b first.
std::vector<TangentCurve> tangent_offset_curves(const TangentCurve& t, double r);

/// One way for a solution circle (centre V, radius W) to touch a target, as a residual
/// that is zero at tangency: n·V + d − s·W for a line (s the side), |V − c| − (r + s·W)
/// for a circle touched from outside (s = 1) or inside (s = −1), |V − c| − (W − r) when
/// the solution encloses it.
struct TangencyVariant {
  bool line = false;
  Vec2 n;        ///< line normal
  double d = 0;  ///< line offset
  Vec2 c;        ///< circle centre
  double r = 0;
  double s = 1;  ///< side
  bool enclosing = false;
};

/// The ways of touching a target: a line's two sides, then a circle's outside, inside
/// and enclosing.
std::vector<TangencyVariant> tangency_variants(const TangentCurve& t);

/// The circle of radius r tangent to both curves whose contact points are
/// nearest the picks; none when r is not above 1e-9 or no such circle exists.
std::optional<CircleGeom> tangent_tangent_radius_circle(const TangentPick& first, const TangentPick& second, double r);

/// The circle tangent to all three curves nearest the picks, by Newton steps
/// from two starting circles over every combination of tangency sides.
std::optional<CircleGeom> tangent_three_objects_circle(const TangentPick& first, const TangentPick& second,
                                                       const TangentPick& third);

}  // namespace quodra::geom
