// Knot insertion, splitting, clamping and reversal of splines.
#include "geom/spline_edit.h"

#include <algorithm>
#include <cmath>

#include "geom/detail/spline_limits.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {


// Edits splines by knot insertion, which adds control points without changing the curve. Splitting
// repeats the insertion until the knot occurs as often as the degree, then cuts the arrays there;
// sub-curves and end clamping keep one of the two halves. Fit points are dropped before these
// cuts, while reversal keeps them. Steps that cannot be done return nullopt, which callers pass
// on.
Spline without_fit(Spline s) {
  s.fit.clear();
  return s;
}

}  // namespace

std::optional<Spline> spline_insert_knot(const Spline& s, double t) {
  const std::size_t n = s.control.size(), p = s.degree;
  if (!spline_is_valid(s) || n >= 50000 || !std::isfinite(t)) return std::nullopt;
  auto [lo, hi] = spline_domain(s);
  t = std::clamp(t, lo, hi);
  // Finds the last knot not above t, stopping at n - 1 so that the upper domain end still falls in
  // a span. Knots 0, 0, 0, 0.5, 1, 1, 1 at degree 2 with t = 0.75 give k = 3: points 2 and 3 are
  // blended, the rest copied.
  std::size_t k = p;
  for (std::size_t i = p; i < n; ++i)
    if (s.knots[i] <= t) k = i;
  // Blending weighted coordinates keeps a rational curve's shape, which blending plain points
  // would not.
  const std::vector<Homogeneous> P = spline_homogeneous(s);
  std::vector<Homogeneous> Q(n + 1);
  for (std::size_t j = 0; j <= n; ++j) {
    if (j + p <= k) {
      Q[j] = P[j];
    } else if (j <= k) {
      const double den = s.knots[j + p] - s.knots[j];
      // A span of no length would divide by zero; a = 0 takes the previous point instead.
      const double a = std::fabs(den) < 1e-300 ? 0.0 : (t - s.knots[j]) / den;
      Q[j] = {a * P[j].x + (1 - a) * P[j - 1].x, a * P[j].y + (1 - a) * P[j - 1].y, a * P[j].w + (1 - a) * P[j - 1].w};
    } else {
      Q[j] = P[j - 1];
    }
  }
  std::vector<double> knots = s.knots;
  knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(k + 1), t);
  return spline_from_homogeneous(std::move(knots), p, Q, !s.weights.empty());
}

std::optional<std::pair<Spline, Spline>> spline_split_by_insertion(const Spline& s, double t) {
  const std::size_t p = s.degree;
  Spline w = without_fit(s);
  // Each pass should raise the multiplicity by one; the cap ends the loop if it does not.
  for (int inserted = 0; knot_multiplicity(w.knots, t) < p; ++inserted) {
    if (inserted >= 64) return std::nullopt;
    auto next = spline_insert_knot(w, t);
    if (!next) return std::nullopt;
    w = std::move(*next);
  }
  if (knot_multiplicity(w.knots, t) != p) return std::nullopt;
  const auto first_eq = std::find_if(w.knots.begin(), w.knots.end(), [t](double k) { return std::fabs(k - t) < detail::kKnotEq; });
  const std::size_t k = static_cast<std::size_t>(first_eq - w.knots.begin());
  // These bounds must hold before the iterator arithmetic below.
  if (k < 1 || k > w.control.size() || k + p > w.knots.size()) return std::nullopt;
  const bool rational = !w.weights.empty();
  if (rational && k > w.weights.size()) return std::nullopt;
  Spline a, b;
  a.degree = b.degree = p;
  // Both halves share control point k - 1, the curve's point at t. Degree 2 knots 0, 0, 0, 0.5,
  // 0.5, 1, 1, 1 give k = 3: the first half takes points 0 to 2 and ends in three 0.5 knots, the
  // second starts with three and takes points 2 to 4.
  a.knots.assign(w.knots.begin(), w.knots.begin() + static_cast<std::ptrdiff_t>(k));
  a.knots.insert(a.knots.end(), p + 1, t);
  a.control.assign(w.control.begin(), w.control.begin() + static_cast<std::ptrdiff_t>(k));
  b.knots.assign(p + 1, t);
  b.knots.insert(b.knots.end(), w.knots.begin() + static_cast<std::ptrdiff_t>(k + p), w.knots.end());
  b.control.assign(w.control.begin() + static_cast<std::ptrdiff_t>(k - 1), w.control.end());
  if (rational) {
    a.weights.assign(w.weights.begin(), w.weights.begin() + static_cast<std::ptrdiff_t>(k));
    b.weights.assign(w.weights.begin() + static_cast<std::ptrdiff_t>(k - 1), w.weights.end());
  }
  return std::pair{std::move(a), std::move(b)};
}

std::optional<std::pair<Spline, Spline>> spline_split(const Spline& s, double t) {
  auto [lo, hi] = spline_domain(s);
  // Refuses the domain ends, where one half would have no length, and NaN.
  if (!(lo + detail::kKnotEq < t && t < hi - detail::kKnotEq)) return std::nullopt;
  auto parts = spline_split_by_insertion(s, t);
  if (!parts || !spline_is_valid(parts->first) || !spline_is_valid(parts->second)) return std::nullopt;
  return parts;
}

std::optional<Spline> spline_sub_curve(const Spline& s, double a, double b) {
  auto [lo, hi] = spline_domain(s);
  const double lo2 = lo + detail::kKnotEq, hi2 = hi - detail::kKnotEq;
  Spline c = without_fit(s);
  c.closed = false;
  // An end at or beyond the domain limit is left uncut. Cuts keep the parameter values, so a still
  // means the same place after the cut at b.
  if (b < hi2) {
    auto parts = spline_split(c, b);
    if (!parts) return std::nullopt;
    c = std::move(parts->first);
  }
  if (a > lo2) {
    auto parts = spline_split(c, a);
    if (!parts) return std::nullopt;
    c = std::move(parts->second);
  }
  return c;
}

std::optional<Spline> spline_clamp_ends(const Spline& s) {
  if (!spline_is_valid(s)) return std::nullopt;
  const std::size_t p = s.degree;
  auto [lo, hi] = spline_domain(s);
  Spline c = without_fit(s);
  c.fit_opts = {};
  const auto off = [](auto first, auto last, double v) {
    return std::any_of(first, last, [v](double k) { return !(std::fabs(k - v) < detail::kKnotEq); });
  };
  if (off(c.knots.begin(), c.knots.begin() + static_cast<std::ptrdiff_t>(p + 1), lo)) {
    // Calls the insertion directly because spline_split refuses the domain ends. The half after lo
    // is the whole curve, now clamped.
    auto parts = spline_split_by_insertion(c, lo);
    if (!parts) return std::nullopt;
    c = std::move(parts->second);
  }
  // Counted again because the cut above may have changed the number of points.
  const std::size_t n2 = c.control.size();
  if (n2 <= c.knots.size() && off(c.knots.begin() + static_cast<std::ptrdiff_t>(n2), c.knots.end(), hi)) {
    auto parts = spline_split_by_insertion(c, hi);
    if (!parts) return std::nullopt;
    c = std::move(parts->first);
  }
  // The split halves start out as not closed, so the flag is put back.
  c.closed = s.closed;
  if (!spline_is_valid(c)) return std::nullopt;
  return c;
}

Spline spline_reverse(const Spline& s) {
  Spline r = s;
  if (!s.knots.empty()) {
    const double f = s.knots.front(), l = s.knots.back();
    // Mirrors the knots within their own range: 0, 0, 1, 3, 3 becomes 0, 0, 2, 3, 3.
    for (std::size_t i = 0; i < s.knots.size(); ++i) r.knots[i] = f + l - s.knots[s.knots.size() - 1 - i];
  }
  std::reverse(r.control.begin(), r.control.end());
  std::reverse(r.weights.begin(), r.weights.end());
  std::reverse(r.fit.begin(), r.fit.end());
  // Both are cleared first so that a tangent given at one end only does not also survive at its
  // old end. Travel is reversed, so the tangents swap and change sign.
  r.fit_opts.start_tangent.reset();
  r.fit_opts.end_tangent.reset();
  if (s.fit_opts.end_tangent) r.fit_opts.start_tangent = -*s.fit_opts.end_tangent;
  if (s.fit_opts.start_tangent) r.fit_opts.end_tangent = -*s.fit_opts.start_tangent;
  return r;
}

}  // namespace quodra::geom
