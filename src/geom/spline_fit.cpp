// Fitting splines through points: interpolation, least-squares approximation within a
// tolerance, periodic closed curves, and pieces joined at doubled points.
#include "geom/spline_fit.h"

#include <algorithm>
#include <cmath>

#include "geom/curve_geometry.h"
#include "geom/spline_construction.h"
#include "geom/spline_fit_knots.h"
#include "geom/spline_fit_solver.h"

namespace quodra::geom {

namespace {

// Point counts above which a method is passed over: the tolerance searches solve a fresh system
// for each control count they try, so they stop at 300 points, while one interpolating solve is
// allowed up to 4096. Fitting at kinks is tried up to 20000 points, since its pieces are fitted
// one at a time and each meets the other two limits by itself.
constexpr std::size_t kMaxApproximated = 300;
constexpr std::size_t kMaxInterpolated = 4096;
constexpr std::size_t kMaxKinked = 20000;

double polygon_length(std::span<const Vec2> p) {
  double total = 0;
  for (std::size_t i = 1; i < p.size(); ++i) total += length(p[i] - p[i - 1]);
  return total;
}

// Lets callers read a knot by formula without a size check first; an index past the end gives the
// caller's default.
double knot_or(const std::vector<double>& k, std::size_t i, double missing) {
  return i < k.size() ? k[i] : missing;
}

bool all_finite(const std::vector<Vec2>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return is_finite(p); });
}

// Both coordinates of the system's solution, or none when either solve fails.
std::optional<std::vector<Vec2>> solve_points(FitMatrix a, std::vector<double> bx, std::vector<double> by) {
  // Both axes share one matrix, so it must survive the first solve; the second may give it away.
  auto x = solve_fit_system(a, std::move(bx));
  if (!x) return std::nullopt;
  auto y = solve_fit_system(std::move(a), std::move(by));
  if (!y) return std::nullopt;
  std::vector<Vec2> out(x->size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {(*x)[i], (*y)[i]};
  return out;
}

// A bisection over control counts from 4 to n − 1 that keeps the smallest accepted one.
template <class Candidate>
std::optional<Spline> smallest_accepted(std::size_t n, Candidate&& candidate) {
  std::optional<Spline> best;
  // Keeps n - 1 from wrapping around for an empty list. With n of 2 to 4 the range is empty and
  // the result is none, so the callers go on to interpolation.
  if (n < 2) return best;
  std::size_t lo = 4, hi = n - 1;
  while (lo <= hi) {
    // With n = 10 the range is 4 to 9, so 6 is tried first. If it is accepted, 4 comes next,
    // otherwise 8. This treats acceptance as growing with the count, which least squares doesn't
    // guarantee, so the answer is the smallest count accepted among those tried.
    const std::size_t h = (lo + hi) / 2;
    if (lo + hi < 8 || h >= n) {
      lo = h + 1;
      continue;
    }
    if (std::optional<Spline> c = candidate(h)) {
      // Overwriting is right because hi drops below h after a success, so a later accepted count
      // is smaller.
      best = std::move(c);
      hi = h - 1;
    } else {
      lo = h + 1;
    }
  }
  return best;
}

// Least-squares cubic with h control points. The ends, and their neighbours where tangents are
// given, are fixed beforehand; the remaining ones come from the normal equations. The result is
// none if the solve fails or the curve strays beyond the tolerance.
std::optional<Spline> open_candidate(std::span<const Vec2> p, const std::vector<double>& u,
                                     const FitOptions& opts, Vec2 ds, Vec2 de, std::size_t h) {
  const std::size_t n = p.size();
  std::vector<double> knots = approximation_knots(u, h, 3);
  std::vector<Vec2> ctrl(h);
  std::vector<bool> fixed(h, false);
  ctrl[0] = p[0], fixed[0] = true;
  ctrl[h - 1] = p[n - 1], fixed[h - 1] = true;
  // A clamped cubic leaves its start with derivative 3 / knots[4] * (ctrl[1] - ctrl[0]), so
  // setting that equal to ds gives this point. With h = 4 the knot is 1 and the point lies ds / 3
  // from the start. The end mirrors it, using the width of the last knot span.
  if (opts.start_tangent) ctrl[1] = p[0] + (knots[4] / 3) * ds, fixed[1] = true;
  if (opts.end_tangent) ctrl[h - 2] = p[n - 1] - ((1 - knots[h - 1]) / 3) * de, fixed[h - 2] = true;
  // Numbers the free control points consecutively, so that the system has no rows for the fixed
  // ones. With h = 4 and both tangents given, f is 0 and nothing is left to solve.
  std::vector<std::size_t> free_no(h, 0);
  std::size_t f = 0;
  for (std::size_t i = 0; i < h; ++i)
    if (!fixed[i]) free_no[i] = f++;
  FitMatrix a(f);
  std::vector<double> bx(f, 0.0), by(f, 0.0);
  // The first and last points are left out because the fixed end controls already meet them
  // exactly.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::size_t span = spline_knot_span(knots, h, 3, u[i]);
    const std::vector<double> basis = spline_basis(span, u[i], 3, knots);
    std::vector<std::pair<std::size_t, double>> row;  // (control index, basis value)
    for (std::size_t m = 0; m <= 3; ++m)
      if (span + m >= 3 && span + m - 3 < h) row.emplace_back(span + m - 3, basis[m]);
    // What the fixed control points contribute is known, so it moves to the right-hand side before
    // the free ones are fitted to the remainder.
    Vec2 r = p[i];
    for (auto [k, v] : row)
      if (fixed[k]) r = r - v * ctrl[k];
    // Adds this point's share of the normal equations: products of basis values to the matrix, and
    // basis value times remainder to the right side.
    for (auto [ka, va] : row) {
      if (fixed[ka] || va == 0.0) continue;
      bx[free_no[ka]] += r.x * va;
      by[free_no[ka]] += r.y * va;
      for (auto [kb, vb] : row)
        if (!fixed[kb] && vb != 0.0) a.add(free_no[ka], free_no[kb], va * vb);
    }
  }
  if (f > 0) {
    auto solved = solve_points(std::move(a), std::move(bx), std::move(by));
    if (!solved) return std::nullopt;
    for (std::size_t i = 0; i < h; ++i)
      if (!fixed[i]) ctrl[i] = (*solved)[free_no[i]];
  }
  if (!all_finite(ctrl)) return std::nullopt;
  Spline s;
  s.degree = 3;
  s.knots = std::move(knots);
  s.control = std::move(ctrl);
  double error = 0;
  // Distance is taken at the point's own parameter, not to the nearest spot on the curve, so it
  // can overstate the true gap but not understate it.
  for (std::size_t j = 0; j < n; ++j) {
    const double d = length(p[j] - spline_point_at(s, u[j]));
    if (!std::isnan(d)) error = std::max(error, d);
  }
  if (!(opts.tolerance >= error)) return std::nullopt;
  return s;
}

// Solves a square system: one equation per point, then one per given tangent, for as many control
// points. The degree comes from interpolation_knots and falls below 3 when there are fewer than
// four equations.
std::optional<Spline> open_interpolation(std::span<const Vec2> p, const std::vector<double>& u,
                                         const FitOptions& opts, Vec2 ds, Vec2 de) {
  const std::size_t n = p.size();
  const bool a_t = opts.start_tangent.has_value(), b_t = opts.end_tangent.has_value();
  auto [d, knots] = interpolation_knots(u, a_t, b_t);
  const std::size_t c = n + (a_t ? 1 : 0) + (b_t ? 1 : 0);
  FitMatrix a(c);
  std::vector<double> bx(c, 0.0), by(c, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t span = spline_knot_span(knots, c, d, u[i]);
    const std::vector<double> basis = spline_basis(span, u[i], d, knots);
    for (std::size_t m = 0; m <= d; ++m)
      if (span + m >= d && span + m - d < c) a.add(i, span + m - d, basis[m]);
    bx[i] = p[i].x, by[i] = p[i].y;
  }
  const double dd = static_cast<double>(d);
  std::size_t row = n;
  if (a_t) {
    // The tangent row states the end derivative of a clamped curve, d / s * (ctrl[1] - ctrl[0]) =
    // ds. With d = 3 and a first inner knot of 0.5 the factors are -6 and 6. The lower bound keeps
    // the division finite when the knot sits at 0.
    const double s = std::max(knot_or(knots, d + 1, 0.0), 1e-12);
    a.add(row, 0, -dd / s);
    a.add(row, 1, dd / s);
    bx[row] = ds.x, by[row] = ds.y;
    ++row;
  }
  if (b_t) {
    // Same equation at the far end, where the last knot span runs from knots[c - 1] to 1.
    const double e = std::max(1 - knot_or(knots, c - 1, 0.0), 1e-12);
    a.add(row, c - 2, -dd / e);
    a.add(row, c - 1, dd / e);
    bx[row] = de.x, by[row] = de.y;
  }
  auto ctrl = solve_points(std::move(a), std::move(bx), std::move(by));
  if (!ctrl || !all_finite(*ctrl)) return std::nullopt;
  Spline s;
  s.degree = d;
  s.knots = std::move(knots);
  s.control = std::move(*ctrl);
  return s;
}

// Least-squares periodic cubic with t distinct control points. No point is fixed here, so the
// first one may also be missed by up to the tolerance.
std::optional<Spline> closed_candidate(std::span<const Vec2> p, const std::vector<double>& u, double tolerance,
                                       std::size_t t) {
  const std::size_t n = p.size();
  std::vector<double> base(t + 1);
  for (std::size_t k = 0; k <= t; ++k) {
    // Spreads t + 1 breakpoints evenly over the point indices and interpolates between parameters.
    // With n = 10 and t = 4, k = 1 gives x = 2.5, halfway between u[2] and u[3]. At k = t the
    // index is held at n - 1 and frac becomes 1, which reads the closing parameter u[n].
    const double x = static_cast<double>(k) * static_cast<double>(n) / static_cast<double>(t);
    const std::size_t i = std::min(static_cast<std::size_t>(std::floor(x)), n - 1);
    const double frac = x - static_cast<double>(i);
    base[k] = (1 - frac) * u[i] + frac * u[i + 1];
    // Breakpoints must increase clearly, or a knot span would collapse; such a count is turned
    // down.
    if (k > 0 && !(base[k] - base[k - 1] > 1e-12)) return std::nullopt;
  }
  std::vector<double> knots = periodic_knots(base, t, 3);
  FitMatrix a(t);
  std::vector<double> bx(t, 0.0), by(t, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t span = spline_knot_span(knots, t + 3, 3, u[j]);
    const std::vector<double> basis = spline_basis(span, u[j], 3, knots);
    // Fold the four basis values onto the t distinct control points.
    std::vector<std::pair<std::size_t, double>> folded;
    for (std::size_t m = 0; m <= 3; ++m) {
      // The periodic knots keep span at 3 or more, so the subtraction can't wrap. With t = 5 and
      // span 7 the columns are 4, 0, 1 and 2: the curve's end is shaped by the first control
      // points again.
      const std::size_t col = (span + m - 3) % t;
      auto it = std::find_if(folded.begin(), folded.end(), [&](auto& e) { return e.first == col; });
      if (it == folded.end()) folded.emplace_back(col, basis[m]);
      else it->second += basis[m];
    }
    for (auto [ca, va] : folded) {
      if (va == 0.0) continue;
      bx[ca] += p[j].x * va;
      by[ca] += p[j].y * va;
      for (auto [cb, vb] : folded)
        if (vb != 0.0) a.add(ca, cb, va * vb);
    }
  }
  auto ctrl = solve_points(std::move(a), std::move(bx), std::move(by));
  if (!ctrl || !all_finite(*ctrl)) return std::nullopt;
  // Repeating the first three control points matches the t + 3 that the knot vector expects, and
  // makes the curve meet itself smoothly at the seam.
  for (std::size_t i = 0; i < 3; ++i) ctrl->push_back((*ctrl)[i]);
  Spline s;
  s.degree = 3;
  s.knots = std::move(knots);
  s.control = std::move(*ctrl);
  s.closed = true;
  for (std::size_t j = 0; j < n; ++j) {
    const double d = length(p[j] - spline_point_at(s, u[j]));
    // Written as a negation so that a NaN distance also rejects the candidate.
    if (!(d <= tolerance)) return std::nullopt;
  }
  return s;
}

// Raises the degree one step at a time without changing the shape. It holds for a single
// polynomial segment, with degree + 1 control points, which fit_at_kinks checks before calling.
Spline raised_to_cubic(const Spline& piece) {
  Spline s = piece;
  // The parameter range is read from the old knots, because the new vector is built from these two
  // ends alone.
  const double a = knot_or(piece.knots, piece.degree, 0.0);
  const double b = knot_or(piece.knots, piece.control.size(), 1.0);
  while (s.degree < 3) {
    const std::size_t d = s.degree;
    std::vector<Vec2> q(d + 2);
    q[0] = s.control[0];
    for (std::size_t j = 1; j <= d; ++j) {
      // A line from A to B first becomes A, (A + B) / 2, B, and then A, (2A + B) / 3, (A + 2B) /
      // 3, B.
      const double r = static_cast<double>(j) / static_cast<double>(d + 1);
      q[j] = (1 - r) * s.control[j] + r * s.control[j - 1];
    }
    q[d + 1] = s.control[d];
    s.control = std::move(q);
    s.degree = d + 1;
  }
  s.knots.assign(4, a);
  s.knots.insert(s.knots.end(), 4, b);
  return s;
}

}  // namespace

// Last resort of the open fit: it needs no linear solve. Inner points pull on the curve but
// generally don't lie on it.
Spline spline_from_fit_polygon(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  Spline s = spline_from_control_points({points.begin(), points.end()}, std::min<std::size_t>(n > 0 ? n - 1 : 0, 3));
  s.fit.assign(points.begin(), points.end());
  return s;
}

Spline fit_open_spline(std::span<const Vec2> p, const FitOptions& opts) {
  const std::size_t n = p.size();
  // No segment can be formed here, so the input is carried over as it is and the parameter and
  // knot code is not reached.
  if (n < 2) {
    Spline s;
    s.degree = 1;
    s.knots = {0, 0, 1, 1};
    s.control.assign(p.begin(), p.end());
    s.fit = s.control;
    return s;
  }
  if (n == 2 && !opts.start_tangent && !opts.end_tangent) {
    Spline s = spline_from_control_points({p.begin(), p.end()}, 1);
    s.fit.assign(p.begin(), p.end());
    return s;
  }
  const std::vector<double> u = fit_parameters(p, opts.knots, false);
  // Parameters run from 0 to 1 over the whole curve, so a derivative is about as long as the curve
  // itself. Unit tangents are scaled by the polygon length to match; for points spanning 10 units
  // the end derivative has length 10.
  const double len = std::max(polygon_length(p), 1e-12);
  const Vec2 ds = len * opts.start_tangent.value_or(Vec2{});
  const Vec2 de = len * opts.end_tangent.value_or(Vec2{});
  std::optional<Spline> s;
  if (opts.tolerance > 0 && n <= kMaxApproximated)
    s = smallest_accepted(n, [&](std::size_t h) { return open_candidate(p, u, opts, ds, de, h); });
  // Also reached when a positive tolerance found no acceptable count, so the curve then passes
  // through the points instead.
  if (!s && n <= kMaxInterpolated) s = open_interpolation(p, u, opts, ds, de);
  if (!s) return spline_from_fit_polygon(p);
  s->fit.assign(p.begin(), p.end());
  return *s;
}

// Fallback for closed curves. The ends meet in position, but nothing makes their directions agree.
Spline close_by_open_fit(std::span<const Vec2> points, KnotSpacing spacing) {
  std::vector<Vec2> ring(points.begin(), points.end());
  if (!ring.empty()) ring.push_back(ring.front());
  Spline s = fit_open_spline(ring, FitOptions{spacing, std::nullopt, std::nullopt, 0.0});
  // Replaces the fit data of the ring, which holds the first point twice.
  s.fit.assign(points.begin(), points.end());
  s.closed = true;
  return s;
}

Spline fit_closed_spline(std::span<const Vec2> points, KnotSpacing spacing, double tolerance) {
  std::size_t n = points.size();
  // A list that already returns to its start would give a closing step of almost no length. The
  // check needs four points so that at least three remain.
  if (n >= 4 && length(points[n - 1] - points[0]) <= 1e-12) --n;
  const std::span<const Vec2> p = points.first(n);
  if (n < 3 || n > kMaxInterpolated) return close_by_open_fit(p, spacing);
  const std::vector<double> u = fit_parameters(p, spacing, true);
  std::optional<Spline> s;
  if (tolerance > 0 && n <= kMaxApproximated)
    s = smallest_accepted(n, [&](std::size_t t) { return closed_candidate(p, u, tolerance, t); });
  // Interpolates with n unknowns, one per point. Each parameter is itself a knot, so three
  // neighbouring control points carry the weight; with uniform spacing their weights are 1/6, 4/6
  // and 1/6.
  if (!s) {
    std::vector<double> knots = periodic_knots(u, n, 3);
    FitMatrix a(n);
    std::vector<double> bx(n), by(n);
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t span = spline_knot_span(knots, n + 3, 3, u[j]);
      const std::vector<double> basis = spline_basis(span, u[j], 3, knots);
      for (std::size_t m = 0; m <= 3; ++m) a.add(j, (span + m - 3) % n, basis[m]);
      bx[j] = p[j].x, by[j] = p[j].y;
    }
    auto ctrl = solve_points(std::move(a), std::move(bx), std::move(by));
    if (!ctrl || !all_finite(*ctrl)) return close_by_open_fit(p, spacing);
    for (std::size_t i = 0; i < 3; ++i) ctrl->push_back((*ctrl)[i]);
    s = Spline{};
    s->degree = 3;
    s->knots = std::move(knots);
    s->control = std::move(*ctrl);
  }
  s->closed = true;
  s->fit.assign(p.begin(), p.end());
  return *s;
}

std::pair<std::vector<Vec2>, std::vector<bool>> dedupe_fit_points(std::span<const Vec2> points, bool closed) {
  std::vector<Vec2> kept;
  std::vector<bool> kink;
  for (Vec2 p : points) {
    // Compares with the last kept point, so a run of three or more copies still leaves one point
    // with one flag. A, A, B gives A, B with flags true, false.
    if (!kept.empty() && length(p - kept.back()) <= 1e-12) {
      kink.back() = true;
      continue;
    }
    kept.push_back(p);
    kink.push_back(false);
  }
  if (closed && kept.size() >= 4 && length(kept.back() - kept.front()) <= 1e-12) {
    // The dropped closing point may have been doubled itself; its flag moves to the front so that
    // the joint isn't lost.
    const bool last_flag = kink.back();
    kept.pop_back();
    kink.pop_back();
    if (last_flag) kink.front() = true;
  }
  return {std::move(kept), std::move(kink)};
}

std::optional<Spline> fit_at_kinks(std::span<const Vec2> points, bool closed, const FitOptions& opts) {
  auto [q, f] = dedupe_fit_points(points, closed);
  if (q.size() < 2) return std::nullopt;
  if (closed) {
    auto first = std::find(f.begin(), f.end(), true);
    if (first == f.end()) return std::nullopt;
    // Starts the ring at its first kink and repeats that point at the end, so the pieces run from
    // kink to kink. A, B, C, D with a kink at C becomes C, D, A, B, C.
    const auto l = first - f.begin();
    std::rotate(q.begin(), q.begin() + l, q.end());
    std::rotate(f.begin(), f.begin() + l, f.end());
    q.push_back(q.front());
    f.push_back(true);
  } else if (std::find(f.begin() + 1, f.end() - 1, true) == f.end() - 1) {
    // A doubled first or last point of an open curve splits nothing, so it doesn't count as a
    // joint.
    return std::nullopt;
  }
  const std::size_t count = q.size();
  std::vector<Spline> pieces;
  std::vector<double> weights;
  for (std::size_t x = 0; x + 1 < count;) {
    // The piece ends at the next flagged point, or at the last point. The following piece starts
    // on that same point, which is what lets the two be joined.
    std::size_t e = count - 1;
    for (std::size_t i = x + 1; i + 1 < count; ++i)
      if (f[i]) {
        e = i;
        break;
      }
    FitOptions piece_opts = opts;
    // End tangents belong to the outer ends of an open curve; at an inner joint the direction is
    // left to the piece.
    if (closed || x != 0) piece_opts.start_tangent.reset();
    if (closed || e != count - 1) piece_opts.end_tangent.reset();
    const std::span<const Vec2> run(q.data() + x, e - x + 1);
    Spline piece = fit_open_spline(run, piece_opts);
    // Short runs come back with a lower degree, but the joined knot vector needs all pieces cubic.
    if (piece.degree < 3) {
      if (piece.control.size() != piece.degree + 1) return std::nullopt;
      piece = raised_to_cubic(piece);
    } else if (piece.degree > 3) {
      return std::nullopt;
    }
    // Polygon length decides how much of the joined parameter range a piece gets. Lengths 3 and 1
    // give shares 0.75 and 0.25, with the joint at 0.75.
    weights.push_back(run.size() < 2 ? 1e-12 : std::max(polygon_length(run), 1e-12));
    pieces.push_back(std::move(piece));
    x = e;
  }
  double total = 0;
  for (double w : weights) total += w;
  total = std::max(total, 1e-300);
  Spline joined;
  joined.degree = 3;
  double offset = 0;
  for (std::size_t m = 0; m < pieces.size(); ++m) {
    const Spline& piece = pieces[m];
    const double a = knot_or(piece.knots, 3, 0.0), b = knot_or(piece.knots, piece.control.size(), 1.0);
    const double share = weights[m] / total;
    const double scale = share / std::max(b - a, 1e-300);
    // At a joint the earlier piece gives up its last knot and the later one its first four,
    // leaving a triple knot: position is continuous while the tangent may jump. The shared control
    // point is likewise taken once. For control counts c1 and c2 this gives c1 + c2 - 1 points and
    // c1 + c2 + 3 knots, the four extra that a cubic needs.
    const std::size_t from = m == 0 ? 0 : 4;
    const std::size_t to = m + 1 == pieces.size() ? piece.knots.size() : piece.knots.size() - 1;
    for (std::size_t k = from; k < to; ++k) joined.knots.push_back(offset + (piece.knots[k] - a) * scale);
    joined.control.insert(joined.control.end(), piece.control.begin() + (m == 0 ? 0 : 1), piece.control.end());
    offset += share;
  }
  joined.fit.assign(points.begin(), points.end());
  joined.closed = closed;
  if (!spline_is_valid(joined)) return std::nullopt;
  return joined;
}

Spline spline_through_points(std::span<const Vec2> points, bool closed, const FitOptions& given) {
  // Has to come first: the fitting code relies on unit tangents and a finite tolerance that isn't
  // negative.
  const FitOptions opts = normalize_fit_options(given);
  std::optional<Spline> r;
  if (points.size() <= kMaxKinked) r = fit_at_kinks(points, closed, opts);
  if (!r) {
    // Passes false even for closed curves, because fit_closed_spline drops a repeated closing
    // point itself.
    const std::vector<Vec2> q = dedupe_fit_points(points, false).first;
    if (closed) {
      r = fit_closed_spline(q, opts.knots, opts.tolerance);
    } else {
      r = fit_open_spline(q, opts);
      // Brings back the caller's full list when repeats were removed before fitting.
      if (q.size() < points.size()) r->fit.assign(points.begin(), points.end());
    }
  }
  if (closed) {
    r->fit_opts = FitOptions{opts.knots, std::nullopt, std::nullopt, opts.tolerance};
  } else {
    r->fit_opts = opts;
  }
  return *r;
}

}  // namespace quodra::geom
