// Nearest parameter of a spline by span sampling.
#include "geom/spline_nearest.h"

#include <algorithm>
#include <cmath>

#include "geom/golden_section.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

std::vector<double> spline_breakpoints(const Spline& s) {
  auto [lo, hi] = spline_domain(s);
  std::vector<double> out{lo};
  const auto keep = [&](double v) {
    if (!(std::fabs(v - out.back()) <= std::max(std::fabs(v), 1.0) * 1e-15)) out.push_back(v);
  };
  for (double k : s.knots)
    if (lo < k && k < hi) keep(k);
  keep(hi);
  return out;
}

std::optional<double> refine_nearest_param(const std::vector<double>& samples, Vec2 p, const Spline& s) {
  auto [lo, hi] = spline_domain(s);
  return golden_section_refine(samples, [&](double t) { return length(spline_point_at(s, t, lo, hi) - p); });
}

std::optional<double> spline_nearest_param(const Spline& s, Vec2 p) {
  if (!spline_is_valid(s) || s.degree > 25 || !is_finite(p) ||
      !std::all_of(s.control.begin(), s.control.end(), is_finite))
    return std::nullopt;
  // Every knot span is sampled, so a curve of many short spans is not stepped over; the
  // thinning and the shrinking step count hold the samples to 20,001.
  const std::vector<double> b = spline_breakpoints(s);
  const std::size_t n = b.size();
  const std::size_t k = (n + 19999) / 20000;
  std::vector<double> kept;
  for (std::size_t i = 0; i < n; i += k) kept.push_back(b[i]);
  if (b.back() != kept.back()) kept.push_back(b.back());
  const std::size_t m = kept.size();
  const std::size_t h = m <= 20000 ? std::min<std::size_t>(std::max<std::size_t>(20000 / m, 1), 16) : 1;
  std::vector<double> samples;
  samples.reserve((m - 1) * h + 1);
  for (std::size_t j = 0; j + 1 < m; ++j) {
    const double a = kept[j], c = kept[j + 1];
    for (std::size_t i = j == 0 ? 0 : 1; i <= h; ++i)
      samples.push_back(i == h ? c : a + static_cast<double>(i) * (c - a) / static_cast<double>(h));
  }
  return refine_nearest_param(samples, p, s);
}

}  // namespace quodra::geom
