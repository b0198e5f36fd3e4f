// Ellipse and spline flattening, closest points and piece intersections.
#include "geom/curve_geometry.h"

#include <algorithm>
#include <cmath>

#include "geom/arc.h"
#include "geom/ellipse.h"

namespace quodra::geom {

namespace {

constexpr int kMaxPoints = 4096;

Vec2 minor_axis(const EllipseGeom& e) { return Vec2{-e.major_axis.y, e.major_axis.x} * e.ratio; }

Vec2 ellipse_at(const EllipseGeom& e, double t) {
  return e.center + e.major_axis * std::cos(t) + minor_axis(e) * std::sin(t);
}

bool arc_full(const ArcGeom& a) { return std::fabs(a.end_angle - a.start_angle) < 1e-15; }

bool on_arc(const ArcGeom& a, Vec2 p) {
  if (arc_full(a)) return true;
  return angle_in_sweep(std::atan2(p.y - a.center.y, p.x - a.center.x), a);
}

void line_circle(Vec2 p, Vec2 d, Vec2 c, double r, std::vector<double>& ts) {
  const double aa = dot(d, d);
  if (!(aa > 1e-300)) return;
  const Vec2 f = p - c;
  const double b = 2 * dot(f, d), cc = dot(f, f) - r * r;
  double disc = b * b - 4 * aa * cc;
  const double scale = std::max({b * b, std::fabs(4 * aa * cc), 1e-300});
  if (disc < 0 && disc > -1e-12 * scale) disc = 0;
  if (disc < 0) return;
  const double s = std::sqrt(disc);
  ts.push_back((-b - s) / (2 * aa));
  if (s > 0) ts.push_back((-b + s) / (2 * aa));
}

}  // namespace

double ellipse_sweep(const EllipseGeom& e) {
  const double s = normalize_angle(e.end_param - e.start_param);
  return (s <= 1e-14 || !std::isfinite(s)) ? kTau : s;
}

std::vector<Vec2> ellipse_points(const EllipseGeom& e, double tolerance) {
  std::vector<Vec2> out;
  const double a = length(e.major_axis);
  if (!(a > 1e-12) || !std::isfinite(a) || !std::isfinite(e.ratio) || !is_finite(e.center)) return out;
  const double sweep = ellipse_sweep(e);
  double tol = std::isfinite(tolerance) && tolerance > 0 ? tolerance : a * 1e-3;
  tol = std::max(tol, a * 1e-6);
  // The chord angle step for the sagitta on the larger radius.
  double step = 2 * std::acos(std::clamp(1 - tol / a, -1.0, 1.0));
  if (!(step > 0)) step = sweep;
  int n = static_cast<int>(std::ceil(sweep / step));
  n = std::clamp(n, 8, kMaxPoints);
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) out.push_back(ellipse_at(e, e.start_param + sweep * i / n));
  return out;
}

Vec2 ellipse_closest_point(const EllipseGeom& e, Vec2 p, double tolerance) {
  std::vector<Vec2> pts = ellipse_points(e, tolerance);
  if (pts.empty()) return e.center;
  Vec2 best = pts.front();
  double bd = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 q = line_closest_point(LineGeom{pts[i], pts[i + 1]}, p);
    double d = length(q - p);
    if (d < bd) bd = d, best = q;
  }
  // Refine with Newton steps on the parameter, kept only while they improve.
  double t = ellipse_parameter_at(e, best);
  const Vec2 m = minor_axis(e);
  for (int i = 0; i < 8; ++i) {
    const Vec2 P = ellipse_at(e, t), D = e.major_axis * -std::sin(t) + m * std::cos(t);
    const double f = dot(D, P - p), fp = dot(D, D) - dot(P - e.center, P - p);
    if (!(std::fabs(fp) > 1e-300)) break;
    const double nt = t - f / fp;
    if (!std::isfinite(nt)) break;
    t = nt;
  }
  const Vec2 refined = ellipse_at(e, t);
  const double sweep = ellipse_sweep(e);
  const double r = normalize_angle(t - e.start_param);
  const bool inside = sweep >= kTau || r <= sweep + 1e-12;
  if (inside && is_finite(refined) && length(refined - p) <= bd) return refined;
  return best;
}

Extents ellipse_bounds(const EllipseGeom& e) {
  const Vec2 m = minor_axis(e);
  const double hx = std::hypot(e.major_axis.x, m.x), hy = std::hypot(e.major_axis.y, m.y);
  Extents b;
  b.add({e.center.x - hx, e.center.y - hy});
  b.add({e.center.x + hx, e.center.y + hy});
  return b;
}

bool spline_is_valid(const Spline& s) {
  const std::size_t n = s.control.size();
  if (s.degree < 1 || s.degree > 64 || s.degree >= n) return false;
  if (s.knots.size() != n + s.degree + 1) return false;
  if (!s.weights.empty() && s.weights.size() != n) return false;
  for (std::size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return false;
  return true;
}

std::pair<double, double> spline_domain(const Spline& s) {
  return {s.knots.at(s.degree), s.knots.at(s.control.size())};
}

Vec2 spline_point_at(const Spline& s, double t) {
  if (!spline_is_valid(s)) return s.control.empty() ? Vec2{} : s.control.front();
  const std::size_t p = s.degree, n = s.control.size();
  auto [t0, t1] = spline_domain(s);
  t = std::clamp(t, t0, t1);
  std::size_t k = p;  // knot span with knots[k] <= t < knots[k+1]
  {
    auto it = std::upper_bound(s.knots.begin() + p, s.knots.begin() + n, t);
    k = static_cast<std::size_t>(it - s.knots.begin()) - 1;
    k = std::clamp(k, p, n - 1);
  }
  const bool rational = !s.weights.empty();
  std::vector<double> x(p + 1), y(p + 1), w(p + 1);
  for (std::size_t j = 0; j <= p; ++j) {
    const std::size_t i = k - p + j;
    const double wi = rational ? s.weights[i] : 1.0;
    x[j] = s.control[i].x * wi, y[j] = s.control[i].y * wi, w[j] = wi;
  }
  for (std::size_t r = 1; r <= p; ++r)
    for (std::size_t j = p; j >= r; --j) {
      const std::size_t i = k - p + j;
      const double den = s.knots[i + p - r + 1] - s.knots[i];
      const double a = den > 0 ? (t - s.knots[i]) / den : 0.0;
      x[j] = (1 - a) * x[j - 1] + a * x[j];
      y[j] = (1 - a) * y[j - 1] + a * y[j];
      w[j] = (1 - a) * w[j - 1] + a * w[j];
    }
  if (!(std::fabs(w[p]) > 0)) return {x[p], y[p]};
  return {x[p] / w[p], y[p] / w[p]};
}

std::vector<Vec2> spline_to_points(const Spline& s, double tolerance) {
  if (!spline_is_valid(s)) return s.control;
  auto [t0, t1] = spline_domain(s);
  if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return {spline_point_at(s, t0)};
  // Pieces per knot span grow with the control polygon's length over the tolerance.
  double poly = 0;
  for (std::size_t i = 1; i < s.control.size(); ++i) poly += length(s.control[i] - s.control[i - 1]);
  const double tol = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 1e-3;
  const std::size_t spans = s.control.size() - s.degree;
  double per = std::ceil(std::sqrt(std::max(poly, 0.0) / tol) / static_cast<double>(spans));
  if (!std::isfinite(per)) per = 64;
  const int per_span = std::clamp(static_cast<int>(per), 4, 64);
  const int n = std::clamp(static_cast<int>(spans) * per_span, 8, kMaxPoints);
  std::vector<Vec2> out;
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) out.push_back(spline_point_at(s, t0 + (t1 - t0) * i / n));
  return out;
}

std::vector<Vec2> segment_intersections(const Segment& a, const Segment& b, bool extend_lines) {
  std::vector<Vec2> out;
  const auto* la = std::get_if<LineGeom>(&a);
  const auto* lb = std::get_if<LineGeom>(&b);
  const auto in_line = [&](double t) { return extend_lines || (t >= -1e-9 && t <= 1 + 1e-9); };
  if (la && lb) {
    const Vec2 d1 = la->end - la->start, d2 = lb->end - lb->start;
    const double den = cross(d1, d2);
    if (!(std::fabs(den) > std::max(length(d1) * length(d2), 1e-300) * 1e-14)) return out;
    const Vec2 w = lb->start - la->start;
    const double t = cross(w, d2) / den, u = cross(w, d1) / den;
    if (in_line(t) && in_line(u)) out.push_back(la->start + d1 * t);
    return out;
  }
  if (la || lb) {
    const LineGeom& l = la ? *la : *lb;
    const ArcGeom& arc = std::get<ArcSegment>(la ? b : a).arc;
    std::vector<double> ts;
    line_circle(l.start, l.end - l.start, arc.center, arc.radius, ts);
    for (double t : ts) {
      if (!in_line(t)) continue;
      const Vec2 p = l.start + (l.end - l.start) * t;
      if (on_arc(arc, p)) out.push_back(p);
    }
    return out;
  }
  const ArcGeom& a1 = std::get<ArcSegment>(a).arc;
  const ArcGeom& a2 = std::get<ArcSegment>(b).arc;
  const Vec2 d = a2.center - a1.center;
  const double dist = length(d);
  const double r1 = std::fabs(a1.radius), r2 = std::fabs(a2.radius);
  if (!(dist > 1e-12) || dist > r1 + r2 + 1e-12 * (r1 + r2) || dist < std::fabs(r1 - r2) - 1e-12 * (r1 + r2))
    return out;
  const double x = (dist * dist + r1 * r1 - r2 * r2) / (2 * dist);
  const double h2 = r1 * r1 - x * x;
  const double h = h2 > 0 ? std::sqrt(h2) : 0.0;
  const Vec2 u = d / dist, base = a1.center + u * x, n{-u.y, u.x};
  for (Vec2 p : {base + n * h, base - n * h}) {
    if (h == 0 && !out.empty()) break;
    if (on_arc(a1, p) && on_arc(a2, p)) out.push_back(p);
  }
  return out;
}

double segment_distance(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 d = b - a;
  const double l2 = dot(d, d);
  double t = l2 <= 1e-18 ? 0.0 : std::clamp(dot(p - a, d) / l2, 0.0, 1.0);
  if (!std::isfinite(t)) t = 0;
  return length(a + d * t - p);
}

bool segments_cross(Vec2 p, Vec2 p2, Vec2 q, Vec2 q2) {
  const Vec2 a = p2 - p, b = q2 - q;
  const double den = cross(a, b);
  if (!(std::fabs(den) >= std::max(length(a) * length(b), 1e-300) * 1e-14)) return false;
  const Vec2 w = q - p;
  const double t = cross(w, b) / den, u = cross(w, a) / den;
  return t >= -1e-9 && t <= 1 + 1e-9 && u >= -1e-9 && u <= 1 + 1e-9;
}

}  // namespace quodra::geom
