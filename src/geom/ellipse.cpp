// Elliptical arcs.
#include "geom/ellipse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/arc.h"
#include "geom/gauss_legendre.h"
#include "geom/golden_section.h"

namespace quodra::geom {

namespace {

// Both range tests come before the cast, because converting a double outside the range of size_t
// is undefined. With bounds 8 and 4096, 3.0 gives 8, 20.0 gives 20 and infinity gives 4096.
std::size_t clamped_count(double x, std::size_t lo, std::size_t hi) {
  if (!(x >= static_cast<double>(lo))) return lo;  // NaN too
  if (x >= static_cast<double>(hi)) return hi;
  return static_cast<std::size_t>(x);
}

// Ellipse parameters follow the same sweep rules as arc angles, so the circular-arc test decides,
// with a radius of 1 filled in.
bool in_sweep(const EllipseGeom& e, double t) {
  return angle_in_sweep(t, ArcGeom{e.center, 1.0, e.start_param, e.end_param});
}

// The integrand is the speed |dP/dt|, whose integral over the parameter is the curve length.
double ellipse_speed_gauss5(const EllipseGeom& e, double a, double b) {
  return gauss_legendre5([&](double t) { return length(ellipse_derivative(e, t)); }, a, b);
}

// Adaptive halving: `whole` is the caller's five-point estimate over [a, b], compared with the sum
// over its two halves. Each half's estimate is handed down as the next `whole`, so no interval is
// integrated twice.
double ellipse_length_refine(const EllipseGeom& e, double a, double b, double whole, int depth) {
  const double m = (a + b) / 2;
  const double left = ellipse_speed_gauss5(e, a, m), right = ellipse_speed_gauss5(e, m, b);
  const double sum = left + right;
  // A NaN sum would fail the comparison at each level and recurse to the full depth, hence the
  // explicit test. With >=, a curve of zero length (0 >= 0) stops at once.
  if (depth == 0 || !std::isfinite(sum) || std::fabs(sum) * 1e-10 >= std::fabs(sum - whole)) return sum;
  return ellipse_length_refine(e, a, m, left, depth - 1) + ellipse_length_refine(e, m, b, right, depth - 1);
}

// The nearest point of the chords, the earliest on ties; `none` without points.
Vec2 nearest_on_chain(const std::vector<Vec2>& pts, Vec2 p, Vec2 none) {
  if (pts.empty()) return none;
  Vec2 best = pts.front();
  // The strict comparison against infinity means a NaN distance never wins. A chain of one point
  // has no chords and returns that point.
  double bd = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vec2 q = line_closest_point(LineGeom{pts[i], pts[i + 1]}, p);
    const double d = length(q - p);
    if (d < bd) bd = d, best = q;
  }
  return best;
}

}  // namespace

Vec2 ellipse_point(const EllipseGeom& ellipse, double t) {
  return ellipse.center + ellipse.major_axis * std::cos(t) + ellipse_minor_axis(ellipse) * std::sin(t);
}

// The major axis turned a quarter turn counterclockwise and scaled: (2, 0) with ratio 0.5 gives
// (0, 1).
Vec2 ellipse_minor_axis(const EllipseGeom& ellipse) {
  return {-ellipse.major_axis.y * ellipse.ratio, ellipse.major_axis.x * ellipse.ratio};
}

Vec2 ellipse_derivative(const EllipseGeom& ellipse, double t) {
  return ellipse.major_axis * -std::sin(t) + ellipse_minor_axis(ellipse) * std::cos(t);
}

// Normalising the difference handles arcs that pass zero: start 6 and end 1 give 1 − 6 + 2π ≈
// 1.283.
double ellipse_sweep(const EllipseGeom& e) {
  const double s = normalize_angle(e.end_param - e.start_param);
  return (s <= kSweepTol || !std::isfinite(s)) ? kTau : s;
}

void ellipse_points(const EllipseGeom& e, double tolerance, std::vector<Vec2>& out) {
  const double a = length(e.major_axis);
  const double s = arc_sweep(e.start_param, e.end_param);
  std::size_t n = 8;
  if (a > kLengthTol && std::isfinite(a) && std::isfinite(s)) {
    // A tolerance of zero, or NaN, is raised to a small fraction of the axis here.
    const double tol = std::fmax(tolerance, a * kFlattenTol);
    // A chord spanning angle s on a circle of radius a deviates from it by a·(1 − cos(s/2));
    // solving for s gives the step. For a = 2 and tolerance 0.01 the step is about 0.2001, so a
    // full turn takes 32 chords. Capping the tolerance at a keeps the step at or below π.
    const double step = 2 * std::acos(std::clamp(1 - std::min(a, tol) / a, -1.0, 1.0));
    n = step <= kFlattenTol ? 4096 : clamped_count(std::ceil(s / step), 8, 4096);
  }
  out.reserve(out.size() + n + 1);
  for (std::size_t i = 0; i <= n; ++i)
    out.push_back(ellipse_point(e, e.start_param + s * static_cast<double>(i) / static_cast<double>(n)));
}

std::vector<Vec2> ellipse_points(const EllipseGeom& e, double tolerance) {
  std::vector<Vec2> out;
  const double a = length(e.major_axis);
  // Written as !(a > …) so that a NaN length is rejected as well.
  if (!(a > 1e-12) || !std::isfinite(a) || !std::isfinite(e.ratio) || !is_finite(e.center)) return out;
  ellipse_points(e, std::isfinite(tolerance) && tolerance > 0 ? tolerance : a * 1e-3, out);
  return out;
}

Extents ellipse_bounds(const EllipseGeom& e) {
  Extents box;
  box.add(ellipse_point(e, e.start_param));
  box.add(ellipse_point(e, e.end_param));
  const Vec2 minor = ellipse_minor_axis(e);
  // x(t) is stationary where tan t = minor.x / major.x, and y(t) likewise with the y components.
  // The opposite extreme lies half a turn on, which gives four candidates. For major (2, 0) and
  // minor (0, 1) they are 0, π, π/2 and 3π/2.
  const double tx = std::atan2(minor.x, e.major_axis.x), ty = std::atan2(minor.y, e.major_axis.y);
  for (double t : {tx, tx + kPi, ty, ty + kPi})
    if (in_sweep(e, t)) box.add(ellipse_point(e, t));
  return box;
}

Vec2 ellipse_closest_point(const EllipseGeom& e, Vec2 p) {
  std::vector<Vec2> pts;
  // The appending overload emits at least nine points, so the chain is not empty even for a zero
  // axis.
  ellipse_points(e, length(e.major_axis) * 0.001, pts);
  return nearest_on_chain(pts, p, e.center);
}

Vec2 ellipse_closest_point(const EllipseGeom& e, Vec2 p, double tolerance) {
  std::vector<Vec2> pts = ellipse_points(e, tolerance);
  if (pts.empty()) return e.center;
  const Vec2 best = nearest_on_chain(pts, p, e.center);
  const double bd = length(best - p);
  // Newton steps on the parameter, kept only when they end nearer and inside the sweep.
  double t = ellipse_parameter_at(e, best);
  for (int i = 0; i < 8; ++i) {
    const Vec2 P = ellipse_point(e, t), D = ellipse_derivative(e, t);
    // f is half the derivative of the squared distance, zero where the curve's tangent is
    // perpendicular to P − p. Since P'' = −(P − centre), its own derivative fp needs no further
    // trigonometry.
    const double f = dot(D, P - p), fp = dot(D, D) - dot(P - e.center, P - p);
    if (!(std::fabs(fp) > 1e-300)) break;
    const double nt = t - f / fp;
    if (!std::isfinite(nt)) break;
    t = nt;
  }
  const Vec2 refined = ellipse_point(e, t);
  const double sweep = ellipse_sweep(e);
  const bool inside = sweep >= kTau || normalize_angle(t - e.start_param) <= sweep + 1e-12;
  // Newton can also settle on a farthest point, where f is zero too; comparing with the chord
  // distance rejects that.
  if (inside && is_finite(refined) && length(refined - p) <= bd) return refined;
  return best;
}

double ellipse_parameter_at(const EllipseGeom& ellipse, Vec2 p) {
  const double a = length(ellipse.major_axis);
  if (!(a >= kLengthTol)) return 0.0;
  const Vec2 u = ellipse.major_axis / a;
  const Vec2 d = p - ellipse.center;
  // Dividing each component by its semi-axis maps the ellipse to a unit circle, so atan2 yields
  // the parameter rather than the visible angle. With semi-axes 2 and 1, (1.414, 0.707) gives π/4,
  // not 26.6°. The floor on b keeps a ratio of 0 from dividing by zero.
  const double b = std::fmax(ellipse.ratio * a, kLengthTol);
  return normalize_angle(std::atan2(cross(u, d) / b, dot(u, d) / a));  // a non-finite atan2 becomes 0
}

std::optional<double> refine_closest_param(const EllipseGeom& e, const std::vector<double>& samples, Vec2 p) {
  return golden_section_refine(samples, [&](double t) { return length(ellipse_point(e, t) - p); });
}

std::optional<double> ellipse_closest_param(const EllipseGeom& e, Vec2 p) {
  if (!is_finite(p) || !is_finite(e.center) || !is_finite(e.major_axis) || !std::isfinite(e.ratio) ||
      !std::isfinite(e.start_param))
    return std::nullopt;
  const double s = arc_sweep(e.start_param, e.end_param);
  // 256 samples per full turn, so a quarter arc gets 64. The golden-section search looks only
  // between the best sample's neighbours, so the sampling must already land beside the overall
  // minimum.
  const std::size_t n = clamped_count(std::ceil(s / kTau * 256), 8, 20000);
  const double t_end = e.start_param + s;
  std::vector<double> samples(n + 1);
  for (std::size_t i = 0; i < n; ++i) samples[i] = e.start_param + static_cast<double>(i) * (t_end - e.start_param) / static_cast<double>(n);
  samples[n] = t_end;
  return refine_closest_param(e, samples, p);
}

double ellipse_arc_length(const EllipseGeom& e, double t0, double sweep) {
  if (!std::isfinite(t0) || !(sweep > 0 && std::isfinite(sweep))) return 0.0;
  // Each full turn starts as 128 pieces, which are then refined separately; a quarter turn has 32.
  const std::size_t n = clamped_count(std::ceil(sweep / kTau * 128), 1, 512);
  const double h = sweep / static_cast<double>(n);
  double total = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double a = t0 + static_cast<double>(k) * h, b = t0 + static_cast<double>(k + 1) * h;
    total += ellipse_length_refine(e, a, b, ellipse_speed_gauss5(e, a, b), 10);
  }
  return std::isfinite(total) ? total : 0.0;
}

std::optional<double> ellipse_parameter_at_length(const EllipseGeom& e, double t0, double L) {
  // The perimeter bounds |L|, which guarantees that the wanted sweep lies within the bisection's
  // bracket of 0 to one turn.
  const double c = ellipse_arc_length(e, 0.0, kTau);
  if (!std::isfinite(t0) || !std::isfinite(L) || std::fabs(L) >= c || c <= kLengthTol) return std::nullopt;
  double lo = 0.0, hi = kTau;
  for (int i = 0; i < 80; ++i) {
    const double mid = (lo + hi) / 2;
    // For negative L the interval ends at t0 and grows backwards, because the length function
    // accepts only positive sweeps. In both directions the length grows with mid, as the bisection
    // requires.
    const double len = L >= 0 ? ellipse_arc_length(e, t0, mid) : ellipse_arc_length(e, t0 - mid, mid);
    if (len < std::fabs(L))
      lo = mid;
    else
      hi = mid;
  }
  const double delta = (lo + hi) / 2;
  return L >= 0 ? t0 + delta : t0 - delta;
}

}  // namespace quodra::geom
