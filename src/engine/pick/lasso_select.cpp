/*
 * Reads which way a freehand outline was first dragged along the turned view's horizontal axis,
 * then hands the points and that answer, as the crossing flag, to the polygon selection.
 */
#include "engine/pick/lasso_select.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quodra::engine {

bool lasso_is_crossing(std::span<const geom::Vec2> points, double view_rotation) {
  if (points.size() < 2) return false;
  if (!std::isfinite(view_rotation)) view_rotation = 0;
  const double c = std::cos(view_rotation), s = std::sin(view_rotation);
  // Offsets from the start along the view's x axis.
  std::vector<double> along;
  along.reserve(points.size());
  for (const geom::Vec2& p : points) along.push_back(c * (p.x - points[0].x) + s * (p.y - points[0].y));
  const auto [lo, hi] = std::minmax_element(along.begin(), along.end());
  // The start has offset 0, so with finite offsets of nonzero width some point always passes.
  // Offsets 0, -1, 10 give a reach of 2.75: -1 is skipped and 10 answers window.
  const double reach = (*hi - *lo) / 4;
  for (double a : along)
    if (std::abs(a) > reach && std::abs(a) > 0) return a < 0;
  return false;
}

Selection select_by_lasso(const doc::Drawing& drawing, SpaceRef space, std::span<const geom::Vec2> points,
                          double view_rotation) {
  if (points.size() < 3) return {};
  return select_by_polygon(drawing, space, std::vector<geom::Vec2>(points.begin(), points.end()),
                           lasso_is_crossing(points, view_rotation));
}

}  // namespace quodra::engine
