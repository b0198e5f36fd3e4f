// The closest-parameter refinement that ellipse and spline searches share.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// The best sample by a finite distance (the first of equal minima), refined by 100
/// golden-section steps between its two neighbours; the refined parameter only when it
/// is strictly nearer than the sample. None when no sample has a finite distance.
template <class Dist>
std::optional<double> golden_section_refine(const std::vector<double>& samples, Dist&& dist) {
  std::size_t best = samples.size();
  double bd = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double d = dist(samples[i]);
    if (!std::isfinite(d)) continue;
    if (best == samples.size() || total_less(d, bd)) best = i, bd = d;
  }
  if (best == samples.size()) return std::nullopt;
  double lo = samples[best > 0 ? best - 1 : 0];
  double hi = samples[best + 1 < samples.size() ? best + 1 : samples.size() - 1];
  for (int i = 0; i < 100; ++i) {
    const double g = (hi - lo) * 0.6180339887498949;
    const double x1 = hi - g, x2 = lo + g;
    if (dist(x2) > dist(x1))
      hi = x2;
    else
      lo = x1;
  }
  const double mid = (lo + hi) / 2;
  return dist(mid) < bd ? mid : samples[best];
}

}  // namespace quodra::geom
