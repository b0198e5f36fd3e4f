// Point marker shapes.
#include "render/point_marker.h"

#include <algorithm>
#include <cmath>

#include "geom/arc.h"

namespace quodra::render {

PointMarker point_marker_geometry(std::int64_t mode, double size, double x, double y, double angle, double tolerance) {
  PointMarker out;
  const std::int64_t shape = mode & 31;
  const double h = size * 0.5;
  // The negated comparison also catches NaN, which a plain h <= 0 would let through.
  if (!(h > 0) || !std::isfinite(h)) {
    out.dot = shape != 1;
    return out;
  }
  if (!std::isfinite(angle)) angle = 0;
  const double s = std::sin(angle), c = std::cos(angle);
  // Turns an offset counterclockwise by the angle, then moves it to the point: at (5, 5) with h =
  // 1, a quarter turn takes (-1, 0) to (5, 4).
  auto at = [&](double u, double v) { return geom::Vec2{x + u * c - v * s, y + u * s + v * c}; };
  switch (shape) {
    case 1: break;
    case 2:
      out.polylines.push_back({at(-h, 0), at(h, 0)});
      out.polylines.push_back({at(0, -h), at(0, h)});
      break;
    case 3:
      out.polylines.push_back({at(-h, -h), at(h, h)});
      out.polylines.push_back({at(-h, h), at(h, -h)});
      break;
    case 4: out.polylines.push_back({at(0, 0), at(0, h)}); break;
    default: out.dot = true; break;
  }
  if (mode & 32) {
    std::vector<geom::Vec2> circle;
    // The floor relative to the radius keeps the number of points bounded when the tolerance is
    // zero.
    geom::arc_points(geom::ArcGeom{{x, y}, h, 0.0, geom::kTau}, std::max(tolerance, 1e-4 * h), circle);
    out.polylines.push_back(std::move(circle));
  }
  // The fifth point repeats the first, which closes the square.
  if (mode & 64) out.polylines.push_back({at(-h, -h), at(h, -h), at(h, h), at(-h, h), at(-h, -h)});
  return out;
}

}  // namespace quodra::render
