// Degree elevation, joining, extension, and splines of lines and elliptical arcs.
#include "geom/spline_join.h"

#include <algorithm>
#include <cmath>

#include "geom/detail/spline_limits.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {


// Blends x·w, y·w and w together, not the plain points, so that rational curves keep their shape.
Homogeneous lerp(const Homogeneous& a, const Homogeneous& b, double f) {
  // (1 − f)·a + f·b
  return {(1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, (1 - f) * a.w + f * b.w};
}

}  // namespace

// Breakpoints {0, 1, 2} with m = 2 give {0, 0, 0, 1, 1, 2, 2, 2}: the clamped knots of two
// quadratic Bézier pieces that share a control point.
std::vector<double> knots_from_breakpoints(const std::vector<double>& breakpoints, std::uint64_t m) {
  std::vector<double> k;
  for (std::size_t i = 0; i < breakpoints.size(); ++i) {
    const bool end = i == 0 || i + 1 == breakpoints.size();
    k.insert(k.end(), end ? m + 1 : m, breakpoints[i]);
  }
  return k;
}

// Splits the clamped curve into Bézier pieces, raises each piece and strings them together again.
// Every interior breakpoint ends up with multiplicity q, so the new knots no longer show how
// smooth the curve was there.
std::optional<Spline> spline_elevate_degree(const Spline& s, std::uint64_t q) {
  const std::uint64_t p = s.degree;
  if (!(p <= q && q < 26)) return std::nullopt;
  if (q == p) return spline_clamp_ends(s);
  auto clamped = spline_clamp_ends(s);
  if (!clamped) return std::nullopt;
  Spline c = std::move(*clamped);
  auto [lo, hi] = spline_domain(c);
  std::vector<double> breaks;
  // Collects each distinct interior knot once; knots within kKnotEq of an end or of the last one
  // taken count as the same.
  for (double k : c.knots)
    if (lo + detail::kKnotEq < k && k < hi - detail::kKnotEq && (breaks.empty() || !(std::fabs(k - breaks.back()) < detail::kKnotEq)))
      breaks.push_back(k);
  const std::size_t pieces = breaks.size() + 1;
  if (!(pieces * p < 10000)) return std::nullopt;
  for (double x : breaks) {
    // At multiplicity p the curve passes through a control point at x, which is what separates the
    // pieces. The insertion limit ends the loop even if the multiplicity does not rise.
    for (int inserted = 0; knot_multiplicity(c.knots, x) < p; ++inserted) {
      if (inserted >= 26) return std::nullopt;
      auto next = spline_insert_knot(c, x);
      if (!next) return std::nullopt;
      c = std::move(*next);
    }
  }
  const std::vector<Homogeneous> h = spline_homogeneous(c);
  // Neighbouring pieces share an end point, hence p points per piece plus one. The slicing below
  // relies on this count.
  if (h.size() != pieces * p + 1) return std::nullopt;
  std::vector<Homogeneous> control;
  control.reserve(pieces * q + 1);
  for (std::size_t sgm = 0; sgm < pieces; ++sgm) {
    std::vector<Homogeneous> piece(h.begin() + static_cast<std::ptrdiff_t>(sgm * p),
                                   h.begin() + static_cast<std::ptrdiff_t>(sgm * p + p + 1));
    // Each pass raises the degree by one without changing the curve. From a quadratic (m = 3),
    // up[1] = 2/3 · piece[1] + 1/3 · piece[0] and up[2] = 1/3 · piece[2] + 2/3 · piece[1].
    while (piece.size() < q + 1) {
      const std::size_t m = piece.size();
      std::vector<Homogeneous> up(m + 1);
      up[0] = piece[0];
      up[m] = piece[m - 1];
      for (std::size_t i = 1; i < m; ++i) up[i] = lerp(piece[i], piece[i - 1], double(i) / double(m));
      piece = std::move(up);
    }
    // Later pieces leave out their first point, which the piece before has already added.
    control.insert(control.end(), piece.begin() + (sgm == 0 ? 0 : 1), piece.end());
  }
  std::vector<double> bp{lo};
  bp.insert(bp.end(), breaks.begin(), breaks.end());
  bp.push_back(hi);
  Spline r = spline_from_homogeneous(knots_from_breakpoints(bp, q), q, control, !s.weights.empty());
  r.closed = s.closed;
  if (!spline_is_valid(r)) return std::nullopt;
  return r;
}

// Both curves are brought to the higher degree and clamped first, so that their end control points
// are their end points.
std::optional<Spline> spline_join(const Spline& a, const Spline& b) {
  const std::uint64_t deg = std::max(a.degree, b.degree);
  auto ea = spline_elevate_degree(a, deg), eb = spline_elevate_degree(b, deg);
  if (!ea || !eb) return std::nullopt;
  std::vector<Homogeneous> ha = spline_homogeneous(*ea), hb = spline_homogeneous(*eb);
  if (ha.empty() || hb.empty()) return std::nullopt;
  const double v = ha.back().w, w = hb.front().w;
  // Multiplying all of b's homogeneous points by one factor leaves its shape alone, and this
  // factor makes its first weight equal a's last. A ratio that is not positive and finite is
  // refused.
  const double ratio = std::fabs(w) > 1e-300 ? v / w : 1.0;
  if (!(ha.size() + hb.size() <= 20000) || !(ratio > 0 && std::isfinite(ratio))) return std::nullopt;
  auto [h0, g] = spline_domain(*ea);
  auto [w0, v0] = spline_domain(*eb);
  const double ta = ea->control.size() < 2 ? 1e-9 : std::max(control_polygon_length(*ea), 1e-9);
  const double ob = control_polygon_length(*eb);
  // First the parameter span b should get, then its factor. If a spans 1 over length 10 and b
  // spans 2 over length 5, b should span 0.5, so z is 0.25.
  double z = (g - h0) / ta * ob;
  if (z > 1e-12 && std::isfinite(z))
    z = v0 - w0 > 1e-300 ? z / (v0 - w0) : 1.0;
  else
    z = 1.0;
  // Dropping a's last knot and b's first deg + 1 leaves the joint with multiplicity deg: the curve
  // holds together there but may have a corner. The knot count then fits one shared control point.
  std::vector<double> knots(ea->knots.begin(), ea->knots.end() - 1);
  for (std::size_t i = deg + 1; i < eb->knots.size(); ++i) knots.push_back(g + (eb->knots[i] - w0) * z);
  const Vec2 m = point_midpoint(ea->control.back(), eb->control.front());
  ha.back() = {m.x * v, m.y * v, v};
  for (std::size_t i = 1; i < hb.size(); ++i) ha.push_back({hb[i].x * ratio, hb[i].y * ratio, hb[i].w * ratio});
  Spline r = spline_from_homogeneous(std::move(knots), deg, ha, !a.weights.empty() || !b.weights.empty());
  if (!spline_is_valid(r) || !std::all_of(r.control.begin(), r.control.end(), is_finite)) return std::nullopt;
  return r;
}

// Evenly spaced control points give constant speed. A length that is tiny or not finite gets a
// span of 1, so the knot range is never empty.
Spline spline_line(Vec2 a, Vec2 b, std::uint64_t degree) {
  Spline s;
  s.degree = degree;
  const double len = length(b - a);
  const double span = std::isfinite(len) && len > 1e-12 ? len : 1.0;
  for (std::uint64_t i = 0; i <= degree; ++i)
    s.control.push_back(a + (b - a) * (degree == 0 ? 0.0 : double(i) / double(degree)));
  s.knots.assign(degree + 1, 0.0);
  s.knots.insert(s.knots.end(), degree + 1, span);
  return s;
}

std::optional<Spline> spline_extend(const Spline& s, bool at_end, double d) {
  if (!(std::isfinite(d) && d > 0) || s.closed) return std::nullopt;
  auto c = spline_clamp_ends(s);
  if (!c) return std::nullopt;
  auto [lo, hi] = spline_domain(*c);
  const double t = at_end ? hi : lo;
  const Vec2 p = spline_eval(*c, t);
  Vec2 tan = spline_tangent_at(*c, t);
  // The tangent points along rising parameters, so at the start it is reversed to lead away from
  // the curve.
  if (!at_end) tan = -tan;
  if (tan == Vec2{}) return std::nullopt;
  const Vec2 e = p + tan * d;
  // At the start the new line runs from e to p, because spline_join connects the end of its first
  // curve to the start of its second.
  return at_end ? spline_join(*c, spline_line(p, e, c->degree)) : spline_join(spline_line(e, p, c->degree), *c);
}

std::optional<Spline> spline_from_elliptical_arc(Vec2 c, Vec2 A, Vec2 B, double start, double sweep) {
  if (!is_finite(c) || !is_finite(A) || !is_finite(B) || !std::isfinite(start) || !std::isfinite(sweep))
    return std::nullopt;
  if (std::fabs(sweep) > 6.283185308179586 || std::fabs(sweep) < 1e-12 || std::fabs(cross(A, B)) < 1e-300)
    return std::nullopt;
  // One piece covers at most a quarter turn; the 1e-9 keeps rounding from adding a piece to an
  // exact multiple. A sweep of 2.0 gives ceil(1.27) = 2 pieces with delta 1.0.
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)), 1, 4);
  const double delta = sweep / pieces, w = std::cos(delta / 2);
  const auto at = [&](double th) { return c + A * std::cos(th) + B * std::sin(th); };
  std::vector<Homogeneous> control;
  const auto push = [&](Vec2 p, double wt) { control.push_back({p.x * wt, p.y * wt, wt}); };
  push(at(start), 1.0);
  for (int i = 0; i < pieces; ++i) {
    const double th = start + i * delta;
    // The middle control point is where the end tangents of the piece meet. For a quarter of the
    // unit circle from angle 0, (0.707, 0.707) / 0.707 gives (1, 1) with weight 0.707.
    const Vec2 mid = w == 0 ? c : c + (A * std::cos(th + delta / 2) + B * std::sin(th + delta / 2)) / w;
    push(mid, w);
    push(at(th + delta), 1.0);
  }
  // The parameter advances roughly with arc length, using the mean of the two axis lengths as
  // radius.
  const double piece_len = std::max((length(A) + length(B)) / 2 * std::fabs(delta), 1e-9);
  std::vector<double> bp;
  for (int i = 0; i <= pieces; ++i) bp.push_back(i * piece_len);
  Spline s = spline_from_homogeneous(knots_from_breakpoints(bp, 2), 2, control, true);
  if (!spline_is_valid(s)) return std::nullopt;
  return s;
}

}  // namespace quodra::geom
