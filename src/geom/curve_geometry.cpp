// Distances and crossing tests of line pieces for picking and selection.
#include "geom/curve_geometry.h"

#include <algorithm>
#include <cmath>

namespace quodra::geom {

double segment_distance(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 d = b - a;
  const double l2 = dot(d, d);
  // A very short piece counts as the point a, which avoids dividing by almost zero. From (0,0) to
  // (2,0), p = (3,0) gives 1.5, clamped to 1, so the distance is 1.
  double t = l2 <= 1e-18 ? 0.0 : std::clamp(projection_ratio(p - a, d), 0.0, 1.0);
  if (!std::isfinite(t)) t = 0;
  return length(a + d * t - p);
}

bool segments_cross(Vec2 p, Vec2 p2, Vec2 q, Vec2 q2) {
  const Vec2 a = p2 - p, b = q2 - q;
  const double den = cross(a, b);
  // Scaling by both lengths makes this an angle test.
  if (!(std::fabs(den) >= std::max(length(a) * length(b), 1e-300) * 1e-14)) return false;
  const Vec2 w = q - p;
  const double t = cross(w, b) / den, u = cross(w, a) / den;
  return t >= -1e-9 && t <= 1 + 1e-9 && u >= -1e-9 && u <= 1 + 1e-9;
}

}  // namespace quodra::geom
