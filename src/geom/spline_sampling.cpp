// Flattening, extents and closest parameter of splines.
#include "geom/spline_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {

constexpr std::size_t kMaxSamples = 4000;
// Beyond this many knot spans a box is not built from per-span samples.
constexpr std::size_t kMaxSharedSpans = 2000;

// 2·√(L/tol) clamped to [8, 2000] and truncated; NaN gives 0.
std::size_t pieces_per_degree(double polygon, double tol) {
  const double m = 2.0 * std::sqrt(polygon / tol);
  if (std::isnan(m)) return 0;
  return static_cast<std::size_t>(std::clamp(m, 8.0, 2000.0));
}

bool point_finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::vector<Vec2> spline_to_points(const Spline& s, double tolerance) {
  if (!spline_is_valid(s)) return s.control;
  const double tol = std::isnan(tolerance) ? kLengthTol : std::max(tolerance, kLengthTol);
  const std::size_t count = std::min<std::size_t>(s.degree * pieces_per_degree(control_polygon_length(s), tol),
                                                  kMaxSamples);
  auto [lo, hi] = spline_domain(s);
  std::vector<Vec2> out;
  out.reserve(count + 1);
  if (count == 0) {
    out.push_back(spline_point_at(s, lo, lo, hi));
    return out;
  }
  for (std::size_t i = 0; i <= count; ++i)
    out.push_back(spline_point_at(s, lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(count), lo, hi));
  return out;
}

Extents spline_sampled_extents(const Spline& s, double lo, double hi, std::size_t count, std::size_t first,
                               std::size_t last) {
  Extents box;
  const double c = static_cast<double>(count);
  for (std::size_t i = first; i <= last; ++i) box.add(spline_point_at(s, lo + static_cast<double>(i) * (hi - lo) / c, lo, hi));
  return box;
}

Extents spline_extents(const Spline& s) {
  Extents e0;
  bool finite = true;
  for (Vec2 p : s.control) {
    if (point_finite(p))
      e0.add(p);
    else
      finite = false;
  }
  const double diag = e0.is_empty() ? 0.0 : length(e0.max - e0.min);
  bool positive = true;  // a NaN weight is not positive
  for (double w : s.weights) {
    if (!std::isfinite(w)) finite = false;
    if (!(w > 0)) positive = false;
  }
  if (!spline_is_valid(s) || !finite) return e0;
  const std::size_t p = s.degree, n = s.control.size();
  // With positive weights the curve stays inside its control points' hull, so their box
  // already holds it; sampling adds nothing to a degree-1 curve's corners or to a box that
  // is one point. A weight of zero or below lets the curve leave that box: it is sampled.
  if (positive && (p == 1 || !(diag > 0 && std::isfinite(diag)))) return e0;
  std::size_t spans = 0;
  for (std::size_t k = p; k < n; ++k)
    if (s.knots[k] < s.knots[k + 1]) ++spans;
  if (spans == 0) return e0;
  auto [lo, hi] = spline_domain(s);
  // Too many spans to share the samples out: the hull's box where it holds the curve,
  // even steps over the whole domain otherwise.
  if (spans > kMaxSharedSpans) return positive ? e0 : spline_sampled_extents(s, lo, hi, kMaxSamples, 0, kMaxSamples);

  const std::size_t g = std::min<std::size_t>(kMaxSamples / spans, 8);
  const std::size_t want = std::min(p * pieces_per_degree(control_polygon_length(s), diag * 0.001), kMaxSamples);
  const auto share = [&](double k0, double k1, std::size_t budget) {
    const double f = std::floor((k1 - k0) / (hi - lo) * static_cast<double>(budget));
    const std::size_t base = f > 0 ? static_cast<std::size_t>(std::min(f, double(kMaxSamples))) : 0;
    return std::min(std::max(base, g), kMaxSamples);
  };
  std::size_t total = 0;
  for (std::size_t k = p; k < n; ++k)
    if (s.knots[k] < s.knots[k + 1]) total += share(s.knots[k], s.knots[k + 1], want);
  const std::size_t budget = total <= kMaxSamples ? want : kMaxSamples - spans * g;

  Extents box;
  for (std::size_t k = p; k < n; ++k) {
    const double k0 = s.knots[k], k1 = s.knots[k + 1];
    if (!(k0 < k1)) continue;
    const std::size_t c = share(k0, k1, budget);
    for (std::size_t j = 0; j < c; ++j)
      box.add(spline_point_at(s, k0 + static_cast<double>(j) * (k1 - k0) / static_cast<double>(c), lo, hi));
  }
  box.add(spline_point_at(s, hi, lo, hi));
  return box;
}

double spline_closest_parameter(const Spline& s, Vec2 q) {
  auto [lo, hi] = spline_domain(s);
  const double h = hi - lo;
  // Only a damaged record has no finite domain; its start (or 0) is the answer there.
  if (!std::isfinite(h) || h < 0) return std::isfinite(lo) ? lo : 0.0;
  // The cost is fixed whatever the record holds: 401 even samples pick the nearest, and
  // 60 ternary rounds search the two sample steps around it. A curve that comes back
  // near q gives the first of its nearest samples.
  // spline_eval's answers, with the record's validity checked once rather than per point.
  const bool valid = spline_is_valid(s);
  const Vec2 first = s.control.empty() ? Vec2{} : s.control.front();
  const auto dist = [&](double t) { return length((valid ? spline_point_at(s, t, lo, hi) : first) - q); };
  double best = lo, best_d = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= 400; ++k) {
    const double t = lo + h * k / 400.0;
    if (const double d = dist(t); d < best_d) best = t, best_d = d;
  }
  double a = std::max(best - h / 400.0, lo), b = std::min(best + h / 400.0, hi);
  for (int r = 0; r < 60; ++r) {
    const double third = (b - a) / 3.0;
    const double m1 = a + third, m2 = b - third;
    if (dist(m1) < dist(m2))
      b = m2;
    else
      a = m1;
  }
  return (a + b) / 2.0;
}

}  // namespace quodra::geom
