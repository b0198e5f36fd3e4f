// Offset sources, corner joins and corner trims of spline and ellipse offsets.
#include "geom/offset/curve_offset_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/ellipse.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {

// Only periodic splines wrap, and both ends count as inside: hi stays hi instead of becoming lo,
// so the end of the curve can still be evaluated.
double wrap(const OffsetSource& src, double t) {
  const auto* s = std::get_if<SplineSource>(&src);
  if (!s || !s->periodic || !(s->lo < s->hi)) return t;
  if (!(t > s->hi || t < s->lo)) return t;
  double r = std::fmod(t - s->lo, s->hi - s->lo);
  // fmod keeps the sign of its first argument. On a domain of 0 to 4, t = −1 leaves −1, which
  // becomes 3.
  if (r < 0) r += std::fabs(s->hi - s->lo);
  return s->lo + r;
}

Vec2 derivative(const OffsetSource& src, double t) {
  if (const auto* e = std::get_if<EllipseGeom>(&src)) return ellipse_derivative(*e, t);
  return spline_derivative_at(*std::get<SplineSource>(src).spline, t);
}

std::optional<Vec2> unit_of(Vec2 v) {
  const double len = length(v);
  if (len > 0 && std::isfinite(len)) return v / len;
  return std::nullopt;
}

}  // namespace

Vec2 source_point_at(const OffsetSource& src, double t) {
  if (const auto* e = std::get_if<EllipseGeom>(&src)) return ellipse_point(*e, t);
  const Spline& s = *std::get<SplineSource>(src).spline;
  auto [lo, hi] = spline_domain(s);
  return spline_point_at(s, wrap(src, t), lo, hi);
}

std::optional<Vec2> source_tangent_at(const OffsetSource& src, double t, double back) {
  // Stepping back comes before wrapping, so a step back from lo on a periodic spline lands just
  // below hi.
  const double tt = wrap(src, t - back);
  if (auto u = unit_of(derivative(src, tt))) return u;
  double span = 0.0;
  if (const auto* e = std::get_if<EllipseGeom>(&src))
    span = arc_sweep(e->start_param, e->end_param);
  else
    span = std::get<SplineSource>(src).hi - std::get<SplineSource>(src).lo;
  // The first term keeps the step above the rounding of a large parameter, the second makes it a
  // millionth of the curve's range.
  const double h = std::fabs(tt) * 1000 * std::numeric_limits<double>::epsilon() + span * 1e-6;
  return unit_of(source_point_at(src, wrap(src, tt + h)) - source_point_at(src, wrap(src, tt - h)));
}

std::optional<Vec2> source_offset_point(const OffsetSource& src, double t, double d, double back) {
  const Vec2 p = source_point_at(src, t);
  // Only the tangent is taken at t − back, the point stays at t. At a corner this gives the end of
  // the incoming branch.
  auto tan = source_tangent_at(src, t, back);
  if (!tan) return std::nullopt;
  const Vec2 r = p + Vec2{-tan->y, tan->x} * d;
  if (!is_finite(r)) return std::nullopt;
  return r;
}

std::vector<double> arc_angles(double a, double b, std::size_t n) {
  n = std::max<std::size_t>(n, 1);
  std::vector<double> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) out.push_back(a + static_cast<double>(i) * (b - a) / static_cast<double>(n));
  out.push_back(b);
  return out;
}

CornerJoin corner_join(Vec2 c, Vec2 t_in, Vec2 t_out, double d) {
  const double f = std::atan2(cross(t_in, t_out), dot(t_in, t_out));
  if (std::isnan(f) || std::fabs(f) <= 1e-6) return NoCorner{};
  const double s = std::isnan(d) ? d : (d > 0 ? 1.0 : (d < 0 ? -1.0 : std::copysign(1.0, d)));
  double r = 0.0;
  // Close to a full reversal the sign of f is down to rounding, so the side is chosen from d
  // alone: the arc always goes round the outside, clockwise for positive d.
  if (kPi - std::fabs(f) <= 1e-6) {
    r = -s * std::fabs(f);
  } else if ((f > 0 && s > 0) || (f < 0 && s < 0)) {
    return CornerOverlap{};
  } else {
    r = f;
  }
  // The angle of the offset normal of the incoming tangent, where the incoming branch ends. For
  // t_in = (1, 0) and negative d it points straight down, 3π/2.
  const double start = normalize_angle(std::atan2(s * t_in.x, -s * t_in.y));
  const double steps = std::ceil(std::fabs(r) / (kPi / 2) * 4);
  std::size_t n = 2;
  if (steps >= static_cast<double>(std::numeric_limits<std::size_t>::max()))
    n = std::numeric_limits<std::size_t>::max();
  else if (steps > 2)
    n = static_cast<std::size_t>(steps);
  return CornerArc{c, arc_angles(start, start + r, n)};
}

// Both parameters start at the corner and are moved until the offset points pl and pr coincide. On
// an L with legs 4 and 3 and d = 1, the first gap is (1, 1) and the determinant 12, so one step
// gives t1 = 1 − 3/12 and t2 = 1 + 4/12.
std::optional<std::pair<double, double>> corner_trim_params(const OffsetSource& src, double u, double g, double h,
                                                           double d) {
  if (!(g < u && u < h)) return std::nullopt;
  const double hl = (u - g) * 1e-7, hr = (h - u) * 1e-7, back = (u - g) * 1e-9;
  const double c = length(source_point_at(src, u));
  const double tol = 1e-11 * std::fmax(c, std::fabs(d));
  double t1 = u, t2 = u;
  for (int it = 0; it < 50; ++it) {
    // While t1 still sits on the corner its tangent must come from just before it, or the left
    // branch would use the outgoing direction.
    auto pl = source_offset_point(src, std::min(t1, u), d, t1 >= u ? back : 0.0);
    auto pr = source_offset_point(src, std::max(t2, u), d, 0.0);
    if (!pl || !pr) return std::nullopt;
    const Vec2 e = *pl - *pr;
    if (length(e) <= tol) {
      // A match counts only strictly inside both intervals, so a parameter held at a limit by the
      // clamp below is no solution.
      if (g < t1 && t1 < u && u < t2 && t2 < h) return std::pair{t1, t2};
      return std::nullopt;
    }
    auto pl2 = source_offset_point(src, std::min(t1 - hl, u), d, t1 - hl >= u ? back : 0.0);
    auto pr2 = source_offset_point(src, std::max(t2 + hr, u), d, 0.0);
    if (!pl2 || !pr2) return std::nullopt;
    // The slopes are differences taken away from the corner on each side, so neither mixes the two
    // branches.
    const Vec2 gl = hl == 0 ? Vec2{} : (*pl - *pl2) / hl;
    const Vec2 gr = hr == 0 ? Vec2{} : (*pr2 - *pr) / hr;
    const double det = gr.y * gl.x - gr.x * gl.y;
    // Parallel branches have no single crossing to step towards.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    t1 -= (gr.y * e.x - gr.x * e.y) / det;
    t2 += (gl.x * e.y - gl.y * e.x) / det;
    t1 = std::clamp(t1, g, u);
    t2 = std::clamp(t2, u, h);
    if (!std::isfinite(t1) || !std::isfinite(t2)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quodra::geom
