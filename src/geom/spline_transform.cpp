// Affine transform of a spline record in place.
#include "geom/spline.h"

namespace quodra::geom {

namespace {
// Only the linear part of the map turns a tangent. It is then scaled back to unit length, or
// cleared when it shrinks to kLengthTol or less.
void turn_tangent(std::optional<Vec2>& tangent, const Affine2& t) {
  if (!tangent) return;
  Vec2 v = t.apply_vector(*tangent);
  double len = length(v);
  if (len > kLengthTol)
    tangent = v / len;
  else
    tangent.reset();
}
}  // namespace

// Knots and weights stay, because mapping the control points affinely maps the curve itself.
void transform_spline(Spline& spline, const Affine2& t) {
  for (Vec2& p : spline.control) p = t.apply(p);
  for (Vec2& p : spline.fit) p = t.apply(p);
  turn_tangent(spline.fit_opts.start_tangent, t);
  turn_tangent(spline.fit_opts.end_tangent, t);
}

}  // namespace quodra::geom
