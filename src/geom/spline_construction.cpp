// Control-vertex splines.
#include "geom/spline_construction.h"

#include <algorithm>

namespace quodra::geom {

// Fits the degree to the point count and puts evenly spaced knots between clamped ends: five
// points at degree 3 give 0, 0, 0, 0, 0.5, 1, 1, 1, 1.
Spline spline_from_control_points(std::vector<Vec2> control, std::uint64_t degree) {
  std::uint64_t n = control.size();
  std::uint64_t p = n < 2 ? 1 : std::clamp<std::uint64_t>(degree == 0 ? 1 : degree, 1, n - 1);
  Spline s;
  s.degree = p;
  s.knots.assign(p + 1, 0.0);
  // Without points n - p would wrap round.
  if (n > p)
    for (std::uint64_t j = 1; j < n - p; ++j) s.knots.push_back(double(j) / double(n - p));
  s.knots.insert(s.knots.end(), p + 1, 1.0);
  s.control = std::move(control);
  return s;
}

}  // namespace quodra::geom
