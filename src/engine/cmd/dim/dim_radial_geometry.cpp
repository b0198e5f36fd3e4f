// Angle normalisation, directions and the radial builder.
#include "engine/cmd/dim/dim_radial_geometry.h"

#include <cmath>

#include "engine/cmd/dim/dim_create.h"

namespace quodra::engine {

// Wraps angles into one turn and builds radius and diameter dimensions by projecting the picked
// location onto the circle along a unit direction.
double dim_normalized_angle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, geom::kTau);
  if (r < 0) r += geom::kTau;
  // Adding a full turn to a tiny negative remainder such as -1e-20 rounds to exactly one turn,
  // which must become 0.
  return r >= geom::kTau ? 0.0 : r;
}

geom::Vec2 dim_unit_or_zero(geom::Vec2 v) {
  const double len = geom::length(v);
  if (!(len > 1e-9) || !std::isfinite(len)) return {};
  return v / len;
}

doc::Dimension new_radial_dimension(const Session& session, bool diameter, geom::CircleGeom circle, geom::Vec2 at) {
  const geom::Vec2 c = circle.center;
  const geom::Vec2 p = c + dim_unit_or_zero(at - c) * std::abs(circle.radius);
  // The diameter's defpt mirrors p through the centre: centre (0,0), radius 5 and a pick at (9,0)
  // give p (5,0) and defpt (-5,0).
  doc::Dimension d = diameter ? new_dimension_command_state(session, {doc::DimKind::Diameter{}}, c + (c - p), {}, {}, p)
                              : new_dimension_command_state(session, {doc::DimKind::Radius{}}, c, {}, {}, p);
  d.text_mid = {at.x, at.y, 0.0};
  // Makes measure_dimension leave text_mid at the pick.
  d.user_text_pos = true;
  return d;
}

}  // namespace quodra::engine
