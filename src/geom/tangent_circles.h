// Circles tangent to picked objects: of a given radius tangent to two, and tangent to
// three; among the solutions the one whose contact points lie nearest the picks.
#pragma once

#include <optional>
#include <variant>

#include "geom/types.h"

namespace quodra::geom {

/// An object a tangent circle touches: an infinite line through a and b, or a whole
/// circle (an arc is given as its circle).
struct TangentLine {
  Vec2 a, b;
};
using TangentTarget = std::variant<TangentLine, CircleGeom>;

/// The circle of radius r tangent to both targets whose contact points are nearest
/// the picks; none when r is not above 1e-9 or no such circle exists.
std::optional<CircleGeom> tangent_tangent_radius_circle(const TangentTarget& t1, Vec2 p1, const TangentTarget& t2,
                                                        Vec2 p2, double r);

/// The circle tangent to all three targets nearest the picks, by Newton steps from
/// two starting circles over every combination of tangency sides.
std::optional<CircleGeom> tangent_tangent_tangent_circle(const TangentTarget& t1, Vec2 p1, const TangentTarget& t2,
                                                         Vec2 p2, const TangentTarget& t3, Vec2 p3);

}  // namespace quodra::geom
