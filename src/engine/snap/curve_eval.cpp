// Curve evaluators of the snap searches.
#include "engine/snap/curve_eval.h"

#include <cmath>

namespace quodra::engine {

geom::Vec2 spline_derivative_eval(const geom::Spline& s, double h, double lo, double hi, double t) {
  double a = t - h, b = t + h;
  if (!std::isnan(lo) && lo > a) a = lo;
  if (!std::isnan(hi) && hi < b) b = hi;
  if (!(b > a)) return {0, 0};
  return (spline_point_eval(s, b) - spline_point_eval(s, a)) / (b - a);
}

}  // namespace quodra::engine
