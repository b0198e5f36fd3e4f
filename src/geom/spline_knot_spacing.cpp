// Recovering the knot spacing of a spline read from a file from its fit points.
#include <cmath>

#include "geom/spline_fit_knots.h"

namespace quodra::geom {

namespace {

// The negated comparison makes a NaN knot count as a mismatch.
bool knots_match(const std::vector<double>& candidate, const std::vector<double>& normalized) {
  if (candidate.size() != normalized.size()) return false;
  for (std::size_t i = 0; i < candidate.size(); ++i)
    if (!(std::fabs(candidate[i] - normalized[i]) < 1e-6)) return false;
  return true;
}

// Every interior parameter appears among the knots, walked with one forward cursor.
bool interior_parameters_are_knots(const std::vector<double>& u, const std::vector<double>& normalized) {
  if (u.size() < 3) return false;
  std::size_t cursor = 0;
  for (std::size_t i = 1; i + 1 < u.size(); ++i) {
    const double a = u[i];
    // Both lists rise, so smaller knots can be skipped for good, and a knot already beyond the
    // parameter means it is absent. The cursor stays on a match, so one knot may serve two nearly
    // equal parameters.
    for (;;) {
      if (cursor >= normalized.size()) return false;
      const double b = normalized[cursor];
      if (std::fabs(a - b) < 1e-6) break;
      if (a > b) {
        ++cursor;
        continue;
      }
      return false;
    }
  }
  return true;
}

}  // namespace

KnotSpacing infer_knot_spacing(const Spline& s) {
  if (s.fit.size() < 3) return s.fit_opts.knots;
  const std::size_t p = s.degree, h = s.control.size(), k = s.knots.size();
  if (p >= k || h >= k) return KnotSpacing::Chord;
  // Knots p to h bound the curve's domain; mapping it to 0 to 1 makes the knots comparable with
  // those built from fit parameters.
  const double lo = s.knots[p], span = s.knots[h] - lo;
  if (!(span > 1e-300) || !std::isfinite(span)) return KnotSpacing::Chord;
  std::vector<double> normalized;
  normalized.reserve(k);
  for (double x : s.knots) normalized.push_back((x - lo) / span);

  for (KnotSpacing sp : {KnotSpacing::Chord, KnotSpacing::SqrtChord, KnotSpacing::Uniform}) {
    if (s.closed) {
      std::span<const Vec2> q(s.fit);
      // A repeated closing point would add a parameter of its own, so it is left out when three
      // points remain.
      if (q.size() >= 4 && length(q.back() - q.front()) <= 1e-12) q = q.first(q.size() - 1);
      if (knots_match(periodic_knots(fit_parameters(q, sp, true), q.size(), p), normalized)) return sp;
    } else {
      const std::vector<double> u = fit_parameters(s.fit, sp, false);
      if (knots_match(interpolation_knots(u, s.fit_opts.start_tangent.has_value(), s.fit_opts.end_tangent.has_value()).second,
                      normalized))
        return sp;
      // Fewer control points than parameters suggest a least-squares fit.
      if (p < h && h < u.size() && knots_match(approximation_knots(u, h, p), normalized)) return sp;
    }
    // This looser test runs before the next spacing is tried, so an earlier spacing can win by it
    // alone.
    if (interior_parameters_are_knots(fit_parameters(s.fit, sp, s.closed), normalized)) return sp;
  }
  return KnotSpacing::Chord;
}

}  // namespace quodra::geom
