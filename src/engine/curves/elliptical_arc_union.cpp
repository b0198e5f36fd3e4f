// The union of arcs of one ellipse.
#include "engine/curves/elliptical_arc_union.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/types.h"

namespace quodra::engine {

doc::Ellipse merge_elliptical_arcs(const doc::Ellipse& reference, const std::vector<std::pair<double, double>>& arcs) {
  const double r = reference.start;
  std::vector<std::pair<double, double>> rel;
  rel.reserve(arcs.size());
  // Measuring from the reference start puts that parameter at 0, so the sweep below can run along
  // one increasing line.
  for (const auto& [start, sweep] : arcs) rel.emplace_back(geom::normalize_angle(start - r), sweep);
  std::stable_sort(rel.begin(), rel.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<double, double>> gaps;
  // Minus infinity marks that no arc has been taken yet, so no gap is recorded before the first
  // one.
  double covered = -std::numeric_limits<double>::infinity();
  for (const auto& [s, w] : rel) {
    if (std::isfinite(covered) && s > covered + 1e-9) gaps.emplace_back(covered, s);
    const double reach = s + w;
    if (!std::isfinite(covered) && covered < 0)
      covered = reach;
    else if (!std::isnan(reach))
      covered = std::max(covered, reach);
  }
  // The bound is 2π less 1e-9, so a shorter remainder at the end of the turn is not a gap.
  if (covered < 6.283185306179586) {
    gaps.emplace_back(covered, geom::kTau);
  } else if (covered > geom::kTau) {
    // The coverage wraps past the start and closes the gaps that begin before it ends.
    const double wrapped = covered - geom::kTau;
    std::vector<std::pair<double, double>> kept;
    for (auto [g, h] : gaps) {
      // Arcs (1, 1) and (5, 2) reach 7, which wraps to about 0.717; the gap from 2 to 5 begins
      // later and stays whole.
      g = std::max(g, wrapped);
      if (h - g > 1e-9) kept.emplace_back(g, h);
    }
    gaps = std::move(kept);
  }
  doc::Ellipse out = reference;
  if (gaps.empty()) {
    out.start = 0;
    out.end = geom::kTau;
    return out;
  }
  const std::pair<double, double>* largest = &gaps.front();
  // Not less, rather than greater, lets the later of two equal gaps win.
  for (const auto& g : gaps)
    if (!geom::total_less(g.second - g.first, largest->second - largest->first)) largest = &g;
  out.start = geom::normalize_angle(largest->second + r);
  out.end = geom::normalize_angle(largest->first + r);
  return out;
}

}  // namespace quodra::engine
