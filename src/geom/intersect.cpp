// Intersections of lines, circles and polyline pieces, all crossings within a list of
// pieces, and construction guides.
#include "geom/intersect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "geom/arc.h"
#include "geom/offset/piece_index.h"

namespace quodra::geom {

namespace {

constexpr double kEndSlack = 1e-9;

bool within_piece(double t) { return t >= -kEndSlack && t <= 1.000000001; }

double angle_about(Vec2 c, Vec2 p) { return std::atan2(p.y - c.y, p.x - c.x); }

CircleGeom circle_of(const ArcGeom& a) { return {a.center, std::fabs(a.radius)}; }

Vec2 project_onto_guide(const ConstructionGuide& g, Vec2 c) {
  if (const auto* ray = std::get_if<GuideRay>(&g))
    return ray->origin + ray->direction * std::max(0.0, dot(c - ray->origin, ray->direction));
  const auto& circle = std::get<GuideCircle>(g);
  const double u = length(c - circle.center);
  if (u > 1e-12) return circle.center + (c - circle.center) * (circle.radius / u);
  return circle.center + Vec2{circle.radius, 0.0};
}

void ray_circle(const GuideRay& ray, const GuideCircle& circle, std::vector<Vec2>& out) {
  const Vec2 oc = ray.origin - circle.center;
  const double w = dot(ray.direction, oc);
  const double v = circle.radius * circle.radius - dot(oc, oc) + w * w;
  if (v < 0) return;
  for (double s : {-w - std::sqrt(v), std::sqrt(v) - w})
    if (s >= -kEndSlack) out.push_back(ray.origin + ray.direction * s);
}

// The box a piece's crossings lie in, grown by the slack the crossing tests allow
// beyond the ends (a share of the piece, and 1e-12 of a turn on arcs); empty for a piece
// with a non-finite number.
Extents crossing_box(const Segment& piece) {
  Extents box;
  double slack = 0.0;
  if (const auto* line = std::get_if<LineGeom>(&piece)) {
    if (!is_finite(line->start) || !is_finite(line->end)) return box;
    box = line_extents(*line);
  } else {
    ArcGeom arc = std::get<ArcSegment>(piece).arc;
    if (!is_finite(arc.center) || !std::isfinite(arc.radius) || !std::isfinite(arc.start_angle) ||
        !std::isfinite(arc.end_angle))
      return box;
    arc.radius = std::fabs(arc.radius);
    box = arc_bounds(arc);
    slack = 1e-11 * arc.radius;
  }
  if (box.is_empty()) return box;
  const double size = bbox_width(box) + bbox_height(box);
  const double reach = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x), std::fabs(box.max.y)});
  return inflate(box, slack + 1e-8 * size + 1e-14 * reach + 1e-300);
}

}  // namespace

std::optional<LineHit> line_intersection(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  const Vec2 d1 = p2 - p1, d2 = q2 - q1;
  const double den = cross(d1, d2);
  if (std::fabs(den) < std::max(length(d1) * length(d2), 1e-300) * 1e-14) return std::nullopt;
  if (std::isnan(den)) return std::nullopt;
  const Vec2 w = q1 - p1;
  const double t = cross(w, d2) / den, u = cross(w, d1) / den;
  return LineHit{p1 + d1 * t, t, u};
}

std::optional<Vec2> segment_segment_intersection(const LineGeom& a, const LineGeom& b) {
  auto hit = line_intersection(a.start, a.end, b.start, b.end);
  if (!hit || !within_piece(hit->t) || !within_piece(hit->u)) return std::nullopt;
  return hit->point;
}

std::vector<CircleHit> line_circle_intersections(const LineGeom& line, const CircleGeom& circle) {
  std::vector<CircleHit> out;
  const Vec2 d = line.end - line.start;
  const Vec2 f = line.start - circle.center;
  const double r = circle.radius;
  if (dot(d, d) < kLengthTolSq || !is_finite(d) || !std::isfinite(r) || !is_finite(f)) return out;
  // The squares are taken of numbers scaled by powers of two (exact, so the same as
  // unscaled wherever nothing overflows or underflows): the line's own quantities by
  // the line's size, and the radius and the foot's distance by the larger of the two.
  // One scale for all would square a radius far smaller than the line into a subnormal
  // or zero, and report a crossing as a touch.
  auto exponent = [](double a, double b) { return std::ilogb(std::fmax(std::fabs(a), std::fabs(b))); };
  const int ed = exponent(d.x, d.y);
  const Vec2 ds = d * std::ldexp(1.0, -ed);
  const double l2s = dot(ds, ds);
  double t0 = -0.0;
  if (f.x != 0 || f.y != 0) {
    const int ef = exponent(f.x, f.y);
    t0 = std::ldexp(-dot(ds, f * std::ldexp(1.0, -ef)) / l2s, ef - ed);
  }
  const Vec2 q = f + d * t0;
  if (!std::isfinite(t0) || !is_finite(q)) return out;
  const Vec2 foot = circle.center + q;
  if (r == 0 && q.x == 0 && q.y == 0) {
    out.push_back({foot, t0});
    return out;
  }
  const int ec = std::ilogb(std::fmax(std::fabs(r), std::fmax(std::fabs(q.x), std::fabs(q.y))));
  const double kc = std::ldexp(1.0, -ec);
  const double rs = r * kc;
  const Vec2 qs = q * kc;
  const double disc = rs * rs - dot(qs, qs);
  const double tol = 1e-12 * rs * rs;
  if (disc < -tol) return out;
  if (disc <= tol) {
    out.push_back({foot, t0});
    return out;
  }
  const double hs = std::sqrt(disc / l2s);
  const double h = std::ldexp(hs, ec - ed);
  const Vec2 hd{std::ldexp(hs * ds.x, ec), std::ldexp(hs * ds.y, ec)};
  const CircleHit first{foot - hd, t0 - h}, second{foot + hd, t0 + h};
  if (!is_finite(first.point) || !is_finite(second.point) || !std::isfinite(first.t) || !std::isfinite(second.t))
    return out;
  out.push_back(first);
  out.push_back(second);
  return out;
}

std::vector<Vec2> circle_circle_intersections(const CircleGeom& a, const CircleGeom& b) {
  std::vector<Vec2> out;
  if (a.radius < 0 || b.radius < 0 || a.center == b.center) return out;
  const bool a_small = a.radius <= b.radius;
  const CircleGeom& small = a_small ? a : b;
  const CircleGeom& big = a_small ? b : a;
  const Vec2 v = big.center - small.center;
  const double d = length(v);
  if (!std::isfinite(d) || !std::isfinite(a.radius) || !std::isfinite(b.radius)) return out;
  const Vec2 u = v / d;
  const double scale = std::max({d, a.radius, b.radius});
  const double dn = d / scale, rs = small.radius / scale, rb = big.radius / scale;
  if (dn > rs + rb || dn < 1e-12 || std::fabs(rs - rb) > dn) return out;
  const double x = (dn * dn + rs * rs - rb * rb) / (2 * dn);
  const double h2 = rs * rs - x * x;
  const double tol = std::max(1e-12 * rs * rs, 1.7763568394002505e-15 * rs / dn);
  if (h2 < -tol) return out;
  const Vec2 m = small.center + u * (x * scale);
  if (!is_finite(m)) return out;
  if (h2 <= tol) {
    out.push_back(m);
    return out;
  }
  const double h = std::sqrt(h2) * scale;
  const Vec2 perp{-u.y, u.x};
  const Vec2 left_of_small = m + perp * h, right_of_small = m - perp * h;
  if (!is_finite(left_of_small) || !is_finite(right_of_small)) return out;
  // Left of a → b first, whichever circle the computation started from.
  if (a_small) {
    out.push_back(left_of_small), out.push_back(right_of_small);
  } else {
    out.push_back(right_of_small), out.push_back(left_of_small);
  }
  return out;
}

std::vector<Vec2> segment_intersections(const Segment& a, const Segment& b, bool extend) {
  // Extended, lines are infinite and arcs their whole circles; bounded, a hit counts only
  // within both pieces.
  std::vector<Vec2> out;
  const auto* la = std::get_if<LineGeom>(&a);
  const auto* lb = std::get_if<LineGeom>(&b);
  if (la && lb) {
    if (extend) {
      if (auto hit = line_intersection(la->start, la->end, lb->start, lb->end)) out.push_back(hit->point);
    } else if (auto p = segment_segment_intersection(*la, *lb)) {
      out.push_back(*p);
    }
    return out;
  }
  if (la || lb) {
    const LineGeom& line = la ? *la : *lb;
    const ArcGeom& arc = std::get<ArcSegment>(la ? b : a).arc;
    for (const CircleHit& h : line_circle_intersections(line, circle_of(arc)))
      if (extend || (h.t >= -kEndSlack && h.t <= 1 + kEndSlack && angle_in_sweep(angle_about(arc.center, h.point), arc)))
        out.push_back(h.point);
    return out;
  }
  const ArcGeom& a1 = std::get<ArcSegment>(a).arc;
  const ArcGeom& a2 = std::get<ArcSegment>(b).arc;
  for (Vec2 p : circle_circle_intersections(circle_of(a1), circle_of(a2)))
    if (extend || (angle_in_sweep(angle_about(a1.center, p), a1) && angle_in_sweep(angle_about(a2.center, p), a2)))
      out.push_back(p);
  return out;
}

std::optional<DimensionLocus> dynamic_dimension_locus(const std::vector<GuideReference>& refs,
                                                      const GuideEntry& entry) {
  if (entry.index >= refs.size()) return std::nullopt;
  const GuideReference& r = refs[entry.index];
  switch (r.kind) {
    case 0:
    case 1:
    case 4: {
      const double radius = r.kind == 1 ? entry.value + r.offset : entry.value;
      if (!(std::isfinite(radius) && radius > 1e-12)) return std::nullopt;
      return GuideCircle{radius, r.point};
    }
    case 2:
    case 3: {
      const double angle = r.kind == 2 ? entry.value : entry.value + r.offset;
      if (!std::isfinite(angle)) return std::nullopt;
      return GuideRay{r.point, {std::cos(angle), std::sin(angle)}};
    }
    default:
      return std::nullopt;
  }
}

Vec2 nearest_finite_point(const std::vector<Vec2>& candidates, Vec2 first, Vec2 reference) {
  Vec2 best = first;
  double bd = length(first - reference);
  for (Vec2 c : candidates) {
    if (!is_finite(c)) continue;
    const double d = length(c - reference);
    if (total_less(d, bd)) best = c, bd = d;
  }
  return best;
}

Vec2 nearest_intersection_point(const std::vector<ConstructionGuide>& guides, Vec2 cursor) {
  if (guides.empty()) return cursor;
  if (guides.size() == 1) return project_onto_guide(guides[0], cursor);
  std::vector<Vec2> cand;
  const auto* r1 = std::get_if<GuideRay>(&guides[0]);
  const auto* r2 = std::get_if<GuideRay>(&guides[1]);
  const auto* c1 = std::get_if<GuideCircle>(&guides[0]);
  const auto* c2 = std::get_if<GuideCircle>(&guides[1]);
  if (r1 && r2) {
    const double den = cross(r1->direction, r2->direction);
    if (!(std::fabs(den) < 1e-12)) {
      const Vec2 w = r2->origin - r1->origin;
      const double s1 = cross(w, r2->direction) / den, s2 = cross(w, r1->direction) / den;
      if (s1 >= -kEndSlack && s2 >= -kEndSlack) cand.push_back(r1->origin + r1->direction * s1);
    }
  } else if (c1 && c2) {
    const Vec2 v = c2->center - c1->center;
    const double u = length(v), ra = c1->radius, rb = c2->radius;
    if (!(u < 1e-12 || u > ra + rb + kEndSlack || u < std::fabs(ra - rb) - kEndSlack)) {
      const double a = (u * u + ra * ra - rb * rb) / (2 * u);
      const double h = std::sqrt(std::max(ra * ra - a * a, 0.0));
      const Vec2 x = c1->center + v * (a / u), y = Vec2{-v.y, v.x} * (h / u);
      cand.push_back(x + y);
      cand.push_back(x - y);
    }
  } else {
    ray_circle(r1 ? *r1 : *r2, c1 ? *c1 : *c2, cand);
  }
  const auto first = std::find_if(cand.begin(), cand.end(), is_finite);
  if (first == cand.end()) return project_onto_guide(guides[0], cursor);
  return nearest_finite_point(cand, *first, cursor);
}

std::expected<std::vector<PieceCrossing>, std::string> piece_crossings(std::span<const Segment> pieces,
                                                                         std::size_t max_crossings) {
  std::vector<IndexItem> items;
  items.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Extents box = crossing_box(pieces[i]);
    if (!box.is_empty()) items.push_back({box, box_centre(box), i});
  }
  // Random pieces cost a few dozen index steps each; only a pile of overlapping boxes
  // (thousands of pieces on top of one another) comes near this bound.
  const double n = static_cast<double>(items.size());
  WorkBudget budget{0, static_cast<std::uint64_t>(std::min(4000.0 * n * (std::log2(n + 2) + 1) + 1e8, 1e18))};
  const PieceIndex index(std::move(items), pieces.size(), budget);

  // Queries run in the index's own order, neighbours after neighbours, so that the tree
  // nodes and pieces they touch are still in cache; the result is sorted at the end.
  std::vector<PieceCrossing> out;
  for (const IndexItem& item : index.items()) {
    const std::size_t i = item.piece;
    const auto* line = std::get_if<LineGeom>(&pieces[i]);
    bool full = false;
    const QueryEnd end = index.query(item.box, [&](std::size_t j) {
      if (j <= i) return true;
      const auto* other = std::get_if<LineGeom>(&pieces[j]);
      if (line && other) {
        // The common case without the list the general test returns.
        if (auto p = segment_segment_intersection(*line, *other)) out.push_back({i, j, *p});
      } else {
        for (Vec2 p : segment_intersections(pieces[i], pieces[j], false)) out.push_back({i, j, p});
      }
      full = out.size() > max_crossings;
      return !full;
    });
    if (full) return std::unexpected("more than " + std::to_string(max_crossings) + " crossings");
    if (end == QueryEnd::Exhausted) return std::unexpected(std::string("the pieces overlap too much to be searched"));
  }
  // A pair's points were appended together in their own order, which the stable sort keeps.
  std::stable_sort(out.begin(), out.end(), [](const PieceCrossing& a, const PieceCrossing& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return out;
}

}  // namespace quodra::geom
