// Circles and circular arcs: construction, flattening, bounds, closest points, tangents.
#include "geom/arc.h"

#include <algorithm>

#include "geom/detail/polar.h"

namespace quodra::geom {

namespace {
// The sweep with the full-circle rule and the end slack that angle_in_sweep uses.
double padded_sweep(double s) { return s > kSweepTol ? s + 1e-12 : kTau + 1e-12; }

// Converts a non-negative real count to an integer, saturating (negative and NaN give 0).
long long saturating_count(double v) {
  // Negated so that NaN, which fails every ordered comparison, returns here too; converting it to
  // an integer is undefined.
  if (!(v > 0.0)) return 0;
  // The limit lies below the largest long long, about 9.22e18, so the cast below stays in range.
  if (v >= 9.0e18) return 9'000'000'000'000'000'000LL;
  return static_cast<long long>(v);
}
}  // namespace

bool angle_in_sweep(double angle, const ArcGeom& arc) {
  // Both angles are measured from the start, so an arc crossing angle 0 needs no special case:
  // from 3π/2 to π/2 the sweep is π, and angle 0 gives π/2, which is inside.
  double m = normalize_angle(angle - arc.start_angle);
  double s = normalize_angle(arc.end_angle - arc.start_angle);
  // The second test accepts an angle just before the start, which normalizes to almost a full
  // turn.
  return m <= padded_sweep(s) || kTau - m < 1e-12;
}

std::optional<ArcSegment> arc_from_bulge(Vec2 p1, Vec2 p2, double bulge) {
  if (!std::isfinite(bulge) || std::fabs(bulge) < kBulgeTol) return std::nullopt;
  double chord = length(p1 - p2);
  if (!(chord > kLengthTol)) return std::nullopt;
  // A bulge is the tangent of a quarter of the sweep, so a bulge of 1 gives π, a half circle.
  double theta = 4.0 * std::atan(bulge);
  // Below this sweep the arc leaves its chord by at most an eight-billionth of the chord,
  // while its centre, chord/sweep away, rounds off by a ten-millionth of the chord or more:
  // rebuilt from that centre, the arc would miss its own end vertices by far more than
  // the straight segment misses the arc.
  if (std::fabs(theta) <= kLengthTol) return std::nullopt;
  double r = chord / (2.0 * std::fabs(std::sin(theta / 2)));
  Vec2 mid = point_midpoint(p1, p2);
  Vec2 u = unit_or_zero(p2 - p1);
  Vec2 n{-u.y, u.x};
  // Distance from chord to centre along the left normal. A counter-clockwise arc under half a turn
  // has its centre on the left; travelling clockwise flips the side, and so does a sweep past π.
  // From (0,0) to (2,0) with sweep π/2, the radius is √2, h is 1 and the centre is (1,1).
  double h = r * std::fabs(std::cos(theta / 2));
  if (!(bulge > 0)) h = -h;
  if (std::fabs(theta) >= kPi) h = -h;
  Vec2 center = mid + n * h;
  double a1 = detail::angle_of(p1 - center);
  double a2 = detail::angle_of(p2 - center);
  ArcSegment seg;
  seg.arc.center = center;
  seg.arc.radius = std::fabs(r);
  if (bulge > 0) {
    seg.arc.start_angle = a1;
    seg.arc.end_angle = a2;
    seg.ccw = true;
  } else {
    // ArcGeom runs counter-clockwise, so a clockwise piece stores its ends swapped and keeps its
    // direction in ccw.
    seg.arc.start_angle = a2;
    seg.arc.end_angle = a1;
    seg.ccw = false;
  }
  return seg;
}

CircleGeom circle_from_two_points(Vec2 a, Vec2 b) {
  return {point_midpoint(a, b), std::fabs(length(a - b) / 2)};
}

std::optional<CircleGeom> circle_from_three_points(Vec2 a, Vec2 b, Vec2 c) {
  if (!is_finite(a) || !is_finite(b) || !is_finite(c)) return std::nullopt;
  Vec2 u = b - a, v = c - a;
  double d = 2.0 * (u.x * v.y - u.y * v.x);
  if (!std::isfinite(d)) return std::nullopt;
  // Compared with the product of the side lengths, so the collinearity test does not depend on the
  // drawing's scale.
  if (std::fabs(d) <= 1e-12 * std::max(length(u) * length(v), 1e-300)) return std::nullopt;
  double uu = dot(u, u), vv = dot(v, v);
  // Solved relative to a and shifted back, which keeps the squared terms small for a small circle
  // far from the origin.
  Vec2 center{a.x + (v.y * uu - u.y * vv) / d, a.y + (u.x * vv - v.x * uu) / d};
  if (!is_finite(center)) return std::nullopt;
  double radius = length(center - a);
  if (!std::isfinite(radius)) return std::nullopt;
  return CircleGeom{center, std::fabs(radius)};
}

std::optional<ArcGeom> arc_from_three_points(Vec2 p1, Vec2 p2, Vec2 p3) {
  auto circle = circle_from_three_points(p1, p2, p3);
  if (!circle) return std::nullopt;
  double a1 = detail::angle_of(p1 - circle->center);
  double a2 = detail::angle_of(p2 - circle->center);
  double a3 = detail::angle_of(p3 - circle->center);
  double s = normalize_angle(a3 - a1);
  double m = normalize_angle(a2 - a1);
  ArcGeom arc{circle->center, circle->radius, a1, a3};
  // If p2 is outside the counter-clockwise sweep from p1 to p3, the points run clockwise and the
  // ends swap. For (1,0), (0,-1), (-1,0) the sweep is π but p2 lies at 3π/2, so the arc is stored
  // from π to 0.
  if (!(m <= padded_sweep(s) || kTau - m < 1e-12)) {
    arc.start_angle = a3;
    arc.end_angle = a1;
  }
  return arc;
}

ArcGeom arc_from_center_points(Vec2 start, Vec2 center, Vec2 end) {
  return {center, std::fabs(length(start - center)), detail::angle_of(start - center), detail::angle_of(end - center)};
}

void arc_points(const ArcGeom& arc, double tolerance, std::vector<Vec2>& out) {
  double s = arc_sweep(arc.start_angle, arc.end_angle);
  double r = std::fabs(arc.radius);
  long long n = 1;
  if (r > kLengthTol && std::isfinite(arc.radius) && std::isfinite(s)) {
    double tol = std::fmax(tolerance, r * kFlattenTol);
    // A chord spanning this step has sagitta r(1 − cos(step/2)), solved here for the step. With r
    // = 1 and tolerance 0.01 the step is about 0.283, so a full circle takes 23 chords. Capping
    // the tolerance at r limits the step to π.
    double step = 2.0 * std::acos(std::clamp(1.0 - std::fmin(r, tol) / r, -1.0, 1.0));
    if (step <= kFlattenTol) {
      n = 4096;
    } else {
      n = std::min<long long>(saturating_count(std::ceil(s / step)), 4096);
      // The loop divides by n, so at least one chord is needed.
      if (n == 0) n = 1;
    }
  }
  out.reserve(out.size() + static_cast<std::size_t>(n) + 1);
  for (long long i = 0; i <= n; ++i) {
    // Computed from the index rather than by adding steps, so rounding does not build up towards
    // the end.
    double a = arc.start_angle + s * static_cast<double>(i) / static_cast<double>(n);
    out.push_back(detail::point_at_angle(arc.center, arc.radius, a));
  }
}

Extents arc_bounds(const ArcGeom& arc) {
  Extents box;
  box.add(detail::point_at_angle(arc.center, arc.radius, arc.start_angle));
  box.add(detail::point_at_angle(arc.center, arc.radius, arc.end_angle));
  // Between its ends an arc can reach an extreme only at these four directions. From π/4 to 3π/4
  // on a unit circle, the ends alone would stop at y ≈ 0.707 and miss the top at 1.
  for (double q : {0.0, kPi / 2, kPi, 3 * kPi / 2})
    if (angle_in_sweep(q, arc)) box.add(detail::point_at_angle(arc.center, arc.radius, q));
  return box;
}

Vec2 arc_closest_point(const ArcGeom& arc, Vec2 p) {
  Vec2 d = p - arc.center;
  double a = detail::angle_of(d);
  // Close to the centre the direction means nothing, so that case falls through to the ends.
  if (angle_in_sweep(a, arc) && length(d) > kLengthTol) return detail::point_at_angle(arc.center, arc.radius, a);
  Vec2 s = detail::point_at_angle(arc.center, arc.radius, arc.start_angle);
  Vec2 e = detail::point_at_angle(arc.center, arc.radius, arc.end_angle);
  return length(e - p) < length(s - p) ? e : s;
}

Vec2 circle_closest_point(const CircleGeom& circle, Vec2 p) {
  Vec2 d = p - circle.center;
  double len = length(d);
  if (len < kLengthTol) return circle.center + Vec2{circle.radius, 0.0};
  return circle.center + d * (circle.radius / len);
}

Vec2 arc_midpoint(const ArcGeom& arc) {
  double s = normalize_angle(arc.end_angle - arc.start_angle);
  // A full circle normalizes to sweep 0, and half of that would give the start point itself.
  double mid = s <= kSweepTol ? arc.start_angle + kPi : arc.start_angle + s / 2;
  return detail::point_at_angle(arc.center, arc.radius, mid);
}

std::vector<Vec2> circle_tangent_points(const CircleGeom& circle, Vec2 p) {
  Vec2 v = p - circle.center;
  double d = length(v);
  if (!(d > circle.radius + kLengthTol)) return {};
  double phi = detail::angle_of(v);
  // The radius meets the tangent at a right angle, so cos α = r/d; with r = 1 and d = 2, α is π/3.
  double alpha = std::acos(std::clamp(circle.radius / d, -1.0, 1.0));
  return {detail::point_at_angle(circle.center, circle.radius, phi + alpha),
          detail::point_at_angle(circle.center, circle.radius, phi - alpha)};
}

std::vector<std::pair<Vec2, Vec2>> circle_common_tangents(const CircleGeom& a, const CircleGeom& b) {
  std::vector<std::pair<Vec2, Vec2>> out;
  Vec2 between = b.center - a.center;
  double d = length(between);
  if (!(d > kLengthTol) || !std::isfinite(d) || !std::isfinite(a.radius) || !std::isfinite(b.radius)) return out;
  Vec2 g = between / d;
  Vec2 gp{-g.y, g.x};
  // k is the cosine between the tangent's normal and the line of centres, and b_sign puts b on the
  // same side of the line as a (outer) or the opposite one (inner). Two unit circles 1.5 apart
  // give k = 0 for the outer pair and 1.33 for the inner, which is dropped.
  auto add_pairs = [&](double k, double b_sign) {
    if (!(std::fabs(k) <= 0.999999999)) return;
    double h = std::sqrt(std::fmax(1.0 - k * k, 0.0));
    for (double side : {1.0, -1.0}) {
      Vec2 n = g * k + gp * (h * side);
      Vec2 pa = a.center + n * a.radius;
      Vec2 pb = b.center + n * (b_sign * b.radius);
      if (is_finite(pa) && is_finite(pb) && length(pa - pb) > kLengthTol) out.emplace_back(pa, pb);
    }
  };
  add_pairs((a.radius - b.radius) / d, 1.0);
  add_pairs((a.radius + b.radius) / d, -1.0);
  return out;
}

}  // namespace quodra::geom
