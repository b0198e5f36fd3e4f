// Tangent circle solvers.
#include "geom/tangent_circles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "geom/arc.h"
#include "geom/intersect.h"

namespace quodra::geom {

namespace {

Vec2 foot_on_line(const TangentLine& l, Vec2 q) {
  Vec2 d = l.b - l.a;
  double dd = dot(d, d);
  // The ratio is not clamped, so the foot may lie beyond a or b. Ends within 1e-9 of each other
  // have no direction, and a itself is the foot.
  double g = dd <= 1e-18 ? 0.0 : projection_ratio(q - l.a, d);
  return l.a + d * g;
}


std::vector<Vec2> line_circle(const TangentLine& l, const CircleGeom& c) {
  std::vector<Vec2> out;
  for (const CircleHit& hit : line_circle_intersections(LineGeom{l.a, l.b}, c)) out.push_back(hit.point);
  return out;
}

std::vector<Vec2> intersections(const TangentCurve& a, const TangentCurve& b) {
  const auto* la = std::get_if<TangentLine>(&a);
  const auto* lb = std::get_if<TangentLine>(&b);
  if (la && lb) {
    Vec2 d1 = la->b - la->a, d2 = lb->b - lb->a;
    double c = cross(d1, d2);
    // The test compares the sine of the angle between the lines with 1e-14, whatever their
    // lengths. The 1e-300 floor keeps the bound above zero, so a zero-length line also returns
    // here instead of dividing by zero.
    if (std::abs(c) < std::max(length(d1) * length(d2), 1e-300) * 1e-14) return {};
    return {la->a + d1 * (cross(lb->a - la->a, d2) / c)};
  }
  if (la) return line_circle(*la, std::get<CircleGeom>(b));
  if (lb) return line_circle(*lb, std::get<CircleGeom>(a));
  return circle_circle_intersections(std::get<CircleGeom>(a), std::get<CircleGeom>(b));
}

// A circle of radius 5 and r = 2 accept a centre at distance 7 (touching from outside) or 3
// (touching from within).
bool at_distance(const TangentCurve& t, Vec2 q, double r, double tol) {
  if (const auto* c = std::get_if<CircleGeom>(&t)) {
    double d = length(q - c->center);
    return std::abs(d - (c->radius + r)) <= tol || std::abs(d - std::abs(c->radius - r)) <= tol;
  }
  return std::abs(length(q - foot_on_line(std::get<TangentLine>(t), q)) - r) <= tol;
}

Vec2 contact(const TangentCurve& t, Vec2 q, double r) {
  if (const auto* l = std::get_if<TangentLine>(&t)) return foot_on_line(*l, q);
  const auto& c = std::get<CircleGeom>(t);
  Vec2 u = unit_or_zero(q - c.center);
  // Concentric circles have no preferred direction, so a fixed one keeps the result defined.
  if (u.x == 0 && u.y == 0) u = {1, 0};
  Vec2 near = c.center + u * c.radius, far = c.center - u * c.radius;
  // The far side is the contact when the solution encloses the target: radius 2 at the origin with
  // q = (3, 0) and r = 5 has near (2, 0) at distance 1 and far (-2, 0) at distance 5, so far is
  // taken.
  return std::abs(length(far - q) - r) < std::abs(length(near - q) - r) ? far : near;
}

// Gives the error e and its derivatives g by centre x, centre y and w, which form one row of the
// Newton system.
void residual(const TangencyVariant& v, Vec2 center, double w, double& e, std::array<double, 3>& g) {
  if (v.line) {
    e = dot(v.n, center) + v.d - v.s * w;
    g = {v.n.x, v.n.y, -v.s};
    return;
  }
  // The floor keeps the division finite when the iterate sits on the target's centre.
  double dist = std::max(length(center - v.c), 1e-12);
  Vec2 u = (center - v.c) / dist;
  if (v.enclosing) {
    e = dist - (w - v.r);
    g = {u.x, u.y, -1};
  } else {
    e = dist - (v.r + v.s * w);
    g = {u.x, u.y, -v.s};
  }
}

double det3(const std::array<std::array<double, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

std::vector<TangentCurve> tangent_offset_curves(const TangentCurve& t, double r) {
  if (const auto* c = std::get_if<CircleGeom>(&t)) {
    std::vector<TangentCurve> out{CircleGeom{c->center, std::abs(c->radius + r)}};
    // With the radius equal to r the inner curve would shrink to a point, so it is left out.
    // Radius 5 and r = 2 give circles of radius 7 and 3.
    if (std::abs(c->radius - r) > 1e-9) out.push_back(CircleGeom{c->center, std::abs(c->radius - r)});
    return out;
  }
  const auto& l = std::get<TangentLine>(t);
  Vec2 u = length(l.b - l.a) <= 1e-9 ? Vec2{} : (l.b - l.a) / length(l.b - l.a);
  Vec2 n{-u.y, u.x};
  return {TangentLine{l.a + n * r, l.b + n * r}, TangentLine{l.a - n * r, l.b - n * r}};
}

std::vector<TangencyVariant> tangency_variants(const TangentCurve& t) {
  if (const auto* l = std::get_if<TangentLine>(&t)) {
    Vec2 u = length(l->b - l->a) <= 1e-9 ? Vec2{} : (l->b - l->a) / length(l->b - l->a);
    Vec2 n{-u.y, u.x};
    // With this d, n·V + d is the signed distance of V from the line, positive on the left of a→b.
    double d = -dot(n, l->a);
    return {TangencyVariant{true, n, d, {}, 0, 1}, TangencyVariant{true, n, d, {}, 0, -1}};
  }
  const auto& c = std::get<CircleGeom>(t);
  return {TangencyVariant{false, {}, 0, c.center, c.radius, 1}, TangencyVariant{false, {}, 0, c.center, c.radius, -1},
          TangencyVariant{false, {}, 0, c.center, c.radius, 1, true}};
}

// Centres must lie at distance r from both curves, so the candidates are the crossings of their
// offset curves. Each is checked against the originals and scored by the summed distance from its
// contacts to the picks.
std::optional<CircleGeom> tangent_tangent_radius_circle(const TangentPick& first, const TangentPick& second, double r) {
  const TangentCurve &t1 = first.curve, &t2 = second.curve;
  const Vec2 p1 = first.point, p2 = second.point;
  // Written as a negation so that a NaN radius is refused too.
  if (!(r > 1e-9) || !std::isfinite(r)) return std::nullopt;
  // Grows with the radius: r = 500 allows 5e-4, while anything up to 1 allows 1e-6.
  double tol = std::max(1.0, r) * 1e-6;
  std::optional<CircleGeom> best;
  double best_score = std::numeric_limits<double>::infinity();
  for (const TangentCurve& o1 : tangent_offset_curves(t1, r))
    for (const TangentCurve& o2 : tangent_offset_curves(t2, r))
      for (Vec2 q : intersections(o1, o2)) {
        if (!is_finite(q) || !at_distance(t1, q, r, tol) || !at_distance(t2, q, r, tol)) continue;
        double score = length(contact(t1, q, r) - p1) + length(contact(t2, q, r) - p2);
        if (score < best_score) {
          best_score = score;
          best = CircleGeom{q, r};
        }
      }
  return best;
}

std::optional<CircleGeom> tangent_three_objects_circle(const TangentPick& first, const TangentPick& second,
                                                       const TangentPick& third) {
  const TangentCurve &t1 = first.curve, &t2 = second.curve, &t3 = third.curve;
  const Vec2 p1 = first.point, p2 = second.point, p3 = third.point;
  Vec2 g = (p1 + p2 + p3) / 3.0;
  double m = (length(g - p1) + length(g - p2) + length(g - p3)) / 3;
  // One start is the picks' centroid with their mean distance as radius; the circle through the
  // picks joins it when there is one.
  std::vector<CircleGeom> starts{CircleGeom{g, std::max(m, 0.001)}};
  if (auto c = circle_from_three_points(p1, p2, p3)) starts.push_back(*c);
  double e_scale = length(p1 - p2);
  e_scale = std::isnan(e_scale) ? m : std::max(e_scale, m);
  e_scale = std::max(e_scale, 1e-6);
  // The limits follow the spread of the picks: a scale of 100 gives a residual limit of 1e-9 and
  // radii from 1e-7 to 1e8.
  const double res_tol = 1e-11 * e_scale, min_r = 1e-9 * e_scale, max_r = 1e6 * e_scale;
  std::optional<CircleGeom> best;
  double best_score = 0;
  for (const TangencyVariant& v1 : tangency_variants(t1))
    for (const TangencyVariant& v2 : tangency_variants(t2))
      for (const TangencyVariant& v3 : tangency_variants(t3))
        for (const CircleGeom& s : starts) {
          Vec2 center = s.center;
          double w = s.radius;
          bool converged = false;
          for (int it = 0; it < 60; ++it) {
            std::array<double, 3> e{};
            std::array<std::array<double, 3>, 3> j{};
            residual(v1, center, w, e[0], j[0]);
            residual(v2, center, w, e[1], j[1]);
            residual(v3, center, w, e[2], j[2]);
            if (std::max({std::abs(e[0]), std::abs(e[1]), std::abs(e[2])}) < res_tol) {
              converged = true;
              break;
            }
            double det = det3(j);
            // A nearly singular system has no usable step, so this start is given up for this
            // combination.
            if (!std::isfinite(det) || std::abs(det) < 1e-14) break;
            std::array<double, 3> delta{};
            for (int k = 0; k < 3; ++k) {
              // Cramer's rule: column k is replaced by the negated errors, and the ratio of
              // determinants is the k-th unknown's step.
              auto mk = j;
              for (int row = 0; row < 3; ++row) mk[row][k] = -e[row];
              delta[k] = det3(mk) / det;
            }
            center = center + Vec2{delta[0], delta[1]};
            w += delta[2];
            if (!is_finite(center) || !std::isfinite(w)) break;
          }
          if (!converged || w <= min_r || w > max_r) continue;
          double radius = std::abs(w);
          double score = length(contact(t1, center, radius) - p1) + length(contact(t2, center, radius) - p2) +
                         length(contact(t3, center, radius) - p3);
          // Several starts and variants can reach the same circle with slightly different
          // rounding; the margin keeps the one found first.
          if (!best || score < best_score - 1e-12) {
            best = CircleGeom{center, radius};
            best_score = score;
          }
        }
  return best;
}

}  // namespace quodra::geom
