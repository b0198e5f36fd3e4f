// Spline arc length: the speed integrated by an adaptive five-point Gauss–Legendre rule
// over pieces that never straddle a knot.
#include "geom/spline_length.h"

#include <algorithm>
#include <cmath>

#include "geom/gauss_legendre.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {

// The length over one piece, refined from its own estimate.
double refined(double a, double b, const Spline& s) {
  // The single-rule estimate is the first whole that the two halves are tested against; ten levels
  // of halving limit a piece to 1024 stretches.
  return spline_adaptive_length(a, b, spline_gauss_length(a, b, s), s, 10);
}

}  // namespace

std::vector<std::pair<double, double>> spline_length_intervals(const std::vector<double>& knots, double t0, double t1) {
  std::vector<double> br{t0};
  // Only the last break is compared, which is enough while equal knots stand next to each other: a
  // triple knot inside (t0, t1) gives one break.
  for (double k : knots)
    if (t0 < k && k < t1 && !(std::fabs(k - br.back()) < 1e-15)) br.push_back(k);
  if (!(std::fabs(t1 - br.back()) < 1e-15)) br.push_back(t1);
  std::vector<std::pair<double, double>> out;
  out.reserve((br.size() - 1) * 4);
  // Breaks 0 and 1 give the quarters 0 to 0.25, 0.25 to 0.5, 0.5 to 0.75 and 0.75 to 1; with t0 =
  // t1 there is a single break and the result is empty.
  for (std::size_t i = 0; i + 1 < br.size(); ++i) {
    const double s = br[i], e = br[i + 1];
    for (int j = 0; j < 4; ++j) out.emplace_back(s + (e - s) * j / 4.0, s + (e - s) * (j + 1) / 4.0);
  }
  return out;
}

double spline_gauss_length(double a, double b, const Spline& s) {
  return gauss_legendre5([&](double t) { return length(spline_derivative_at(s, t)); }, a, b);
}

double spline_adaptive_length(double a, double b, double whole, const Spline& s, int depth) {
  const double c = (a + b) / 2.0;
  const double l = spline_gauss_length(a, c, s), r = spline_gauss_length(c, b, s);
  const double sum = l + r;
  // The tolerance is multiplied, not divided, so a stretch of zero length stops at 0 >= 0. A NaN
  // sum would fail that comparison at every level, hence the separate finite test.
  if (depth <= 0 || !std::isfinite(sum) || std::fabs(sum) * 1e-10 >= std::fabs(sum - whole)) return sum;
  // Each half's estimate becomes its whole one level down, so no stretch is estimated twice.
  return spline_adaptive_length(a, c, l, s, depth - 1) + spline_adaptive_length(c, b, r, s, depth - 1);
}

double spline_length(const Spline& s, double a, double b) {
  if (!spline_is_valid(s) || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
  auto [lo, hi] = spline_domain(s);
  const double t0 = std::clamp(std::min(a, b), lo, hi), t1 = std::clamp(std::max(a, b), lo, hi);
  double sum = 0.0;
  for (auto [p, q] : spline_length_intervals(s.knots, t0, t1)) sum += refined(p, q, s);
  return std::isfinite(sum) ? sum : 0.0;
}

double spline_parameter_at_distance(const Spline& s, double t0, double d) {
  auto [lo, hi] = spline_domain(s);
  if (!spline_is_valid(s)) return std::isfinite(t0) ? t0 : lo;
  const double start = std::isfinite(t0) ? std::clamp(t0, lo, hi) : lo;
  if (d == 0 || !std::isfinite(d)) return start;
  const bool forward = d > 0;
  std::vector<std::pair<double, double>> pieces =
      forward ? spline_length_intervals(s.knots, start, hi) : spline_length_intervals(s.knots, lo, start);
  // A backward walk has to meet the piece next to start first; each pair still holds its lower
  // parameter first.
  if (!forward) std::reverse(pieces.begin(), pieces.end());
  const double target = std::fabs(d);
  double acc = 0.0;
  for (auto [ps, pe] : pieces) {
    const double w = refined(ps, pe, s);
    // With pieces of lengths 2 and 3 and d = 4, the first leaves acc at 2 and the second would
    // reach 5, so a remainder of 2 is sought inside the second.
    if (w > 0 && acc + w >= target) {
      // Bisection on the length measured from the near end each time.
      const double b = forward ? ps : pe, rem = target - acc;
      double near = b, far = forward ? pe : ps;
      for (int i = 0; i < 60; ++i) {
        const double m = (near + far) / 2;
        (refined(std::min(b, m), std::max(b, m), s) < rem ? near : far) = m;
      }
      return (near + far) / 2;
    }
    acc += w;
  }
  return forward ? hi : lo;
}

}  // namespace quodra::geom
