// Primitive operations on offset pieces.
#include "geom/offset/offset_piece.h"

#include <algorithm>

#include "base/overloads.h"
#include "geom/arc.h"
#include "geom/detail/numeric.h"
#include "geom/detail/polar.h"

namespace quodra::geom {

// Walks neighbouring vertex pairs in order and makes an arc where arc_from_bulge yields one, a
// line otherwise.
std::vector<OffsetPiece> polyline_offset_pieces(const BulgePolyline& polyline) {
  std::vector<OffsetPiece> out;
  const auto& v = polyline.vertices;
  std::size_t n = v.size();
  // An open run of n vertices has n - 1 segments; a closed one has n, the last wrapping to vertex
  // 0 through the modulo below.
  std::size_t m = n == 0 ? 0 : (polyline.closed ? n : n - 1);
  out.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    const PolyVertex& a = v[i];
    const PolyVertex& b = v[(i + 1) % n];
    // Written as a negated greater-than so that a NaN chord is skipped along with the short ones.
    if (!(fast_length(a.p - b.p) > kLengthTol)) continue;
    OffsetPiece piece;
    if (auto arc = arc_from_bulge(a.p, b.p, a.bulge)) {
      Vec2 r = a.p - arc->arc.center;
      // The bulge is the tangent of a quarter of the sweep, so bulge 1 gives 4·atan(1) = π, a half
      // circle, and a negative bulge gives a clockwise sweep.
      piece.seg = OffsetArc{arc->arc.radius, normalize_angle(std::atan2(r.y, r.x)), 4.0 * std::atan(a.bulge),
                            arc->arc.center};
    } else {
      piece.seg = OffsetLine{a.p, b.p};
    }
    // Counts kept pieces, not vertices: if the first chord is skipped, the piece from vertex 1
    // gets source 0, so the value indexes the returned vector.
    piece.source = out.size();
    piece.start_width = detail::finite_or_zero(a.start_width);
    piece.end_width = detail::finite_or_zero(a.end_width);
    out.push_back(piece);
  }
  return out;
}

Vec2 offset_seg_point(const OffsetSeg& seg, double t) {
  return std::visit(base::Overloads{[t](const OffsetLine& l) { return l.start + (l.end - l.start) * t; },
                             [t](const OffsetArc& a) { return detail::point_at_angle(a.center, a.radius, a.start_angle + t * a.sweep); }},
                    seg);
}

Vec2 offset_seg_start_point(const OffsetSeg& seg) {
  return std::visit(base::Overloads{[](const OffsetLine& l) { return l.start; },
                             [](const OffsetArc& a) { return detail::point_at_angle(a.center, a.radius, a.start_angle); }},
                    seg);
}

Vec2 offset_seg_end_point(const OffsetSeg& seg) {
  return std::visit(base::Overloads{[](const OffsetLine& l) { return l.end; },
                             [](const OffsetArc& a) { return detail::point_at_angle(a.center, a.radius, a.start_angle + a.sweep); }},
                    seg);
}

Vec2 offset_seg_tangent(const OffsetSeg& seg, double t) {
  return std::visit(base::Overloads{[](const OffsetLine& l) { return unit_or_zero(l.end - l.start); },
                             [t](const OffsetArc& a) {
                               double ang = a.start_angle + t * a.sweep;
                               Vec2 d{-std::sin(ang), std::cos(ang)};
                               // The vector above is the counter-clockwise tangent; clockwise
                               // travel needs its opposite.
                               return a.sweep >= 0 ? d : -d;
                             }},
                    seg);
}

double offset_seg_size(const OffsetSeg& seg) {
  return std::visit(base::Overloads{[](const OffsetLine& l) { return fast_length(l.start - l.end); },
                             [](const OffsetArc& a) { return a.radius * std::fabs(a.sweep); }},
                    seg);
}

double param_tolerance(const OffsetSeg& seg, double tol) {
  double size = offset_seg_size(seg);
  if (std::isnan(tol)) return tol / size;
  // For a positive tol the result never exceeds 1: tol 0.01 gives 0.001 on a piece of length 10,
  // but 1 on a piece of length 0.001, whose whole range then lies within the slack.
  return tol / std::fmax(size, tol);
}

OffsetSeg offset_seg_cut(const OffsetSeg& seg, double t0, double t1) {
  return std::visit(base::Overloads{[&](const OffsetLine& l) -> OffsetSeg {
                               return OffsetLine{offset_seg_point(l, t0), offset_seg_point(l, t1)};
                             },
                             [&](const OffsetArc& a) -> OffsetSeg {
                               // Scaling the signed sweep keeps the direction of travel: start 0
                               // and sweep π cut from 0.25 to 0.75 give start π/4 and sweep π/2.
                               // The new start angle is not normalized, so readers must accept
                               // angles outside one turn.
                               return OffsetArc{a.radius, a.start_angle + t0 * a.sweep, (t1 - t0) * a.sweep, a.center};
                             }},
                    seg);
}

double offset_seg_param(const OffsetSeg& seg, Vec2 p) {
  return std::visit(base::Overloads{[p](const OffsetLine& l) {
                               Vec2 d = l.end - l.start;
                               double len2 = dot(d, d);
                               // A line without length has no direction to project on, so every
                               // point reads as its start.
                               return len2 > 0 ? projection_ratio(p - l.start, d) : 0.0;
                             },
                             [p](const OffsetArc& a) {
                               if (a.sweep == 0) return 0.0;
                               Vec2 r = p - a.center;
                               double ang = normalize_angle(std::atan2(r.y, r.x));
                               // The angle travelled from the start to p, measured in the arc's
                               // own direction, so clockwise arcs swap the operands.
                               double u = a.sweep >= 0 ? normalize_angle(ang - a.start_angle)
                                                       : normalize_angle(a.start_angle - ang);
                               double s = std::fabs(a.sweep);
                               // Past the end, the unswept gap is split at its middle: the far
                               // half belongs to the start and turns negative. For a 90° sweep the
                               // gap is 270°; a point at 120° is 30° past the end and reads 1.33,
                               // while one at 350° is 260° past it, more than 135°, and reads
                               // -10/90.
                               if (u > s && u - s > (kTau - s) / 2) u -= kTau;
                               return u / s;
                             }},
                    seg);
}

double offset_seg_distance(const OffsetSeg& seg, Vec2 p) {
  return std::visit(base::Overloads{[p](const OffsetLine& l) { return offset_line_distance(l, p); },
                             [&seg, p](const OffsetArc& a) { return offset_arc_distance(seg, a, p, nullptr); }},
                    seg);
}

// Within the sweep the nearest point lies on the radius through p; outside it, one of the two end
// points is nearest. Passing ends saves recomputing their sines and cosines.
double offset_arc_distance(const OffsetSeg& seg, const OffsetArc& a, Vec2 p, const std::array<Vec2, 2>* ends) {
  double t = offset_seg_param(seg, p);
  if (t >= 0 && t <= 1) return std::fabs(fast_length(p - a.center) - a.radius);
  double ds = fast_length(p - (ends ? (*ends)[0] : offset_seg_start_point(seg)));
  double de = fast_length(p - (ends ? (*ends)[1] : offset_seg_end_point(seg)));
  return std::fmin(ds, de);  // fmin takes the other when one is NaN
}

Extents offset_seg_bounds(const OffsetSeg& seg) {
  return std::visit(base::Overloads{[](const OffsetLine& l) { return line_extents(LineGeom{l.start, l.end}); },
                             [&seg](const OffsetArc& a) {
                               Extents box;
                               box.add(offset_seg_start_point(seg));
                               box.add(offset_seg_end_point(seg));
                               // The end from which the arc runs counter-clockwise, so that one
                               // test below serves both directions.
                               double a0 = a.sweep >= 0 ? a.start_angle : a.start_angle + a.sweep;
                               bool full = std::fabs(a.sweep) >= kTau;
                               // Besides its ends, an arc can reach an extreme only where its
                               // circle crosses an axis direction. From π/4 with sweep π/2, the
                               // angle π/2 lies π/4 into the arc and is added, while 0 lies 7π/4
                               // away and is not.
                               for (double q : {0.0, kPi / 2, kPi, 3 * kPi / 2})
                                 if (full || normalize_angle(q - a0) <= std::fabs(a.sweep))
                                   box.add(detail::point_at_angle(a.center, a.radius, q));
                               return box;
                             }},
                    seg);
}

namespace {
CarrierPoints line_line(const OffsetLine& a, const OffsetLine& b) {
  CarrierPoints out;
  Vec2 d1 = a.end - a.start, d2 = b.end - b.start;
  double c = cross(d1, d2);
  // The cross product is compared with the product of the lengths, so the test bounds the sine of
  // the angle whatever the scale. The 1e-300 floor keeps the bound above zero, so a line without
  // length is rejected instead of dividing by zero, and the negation rejects NaN.
  if (!(std::fabs(c) >= std::fmax(fast_length(d1) * fast_length(d2), 1e-300) * 1e-14)) return out;
  // Solves for the parameter on a: from (0,0) to (2,0) against (1,-1) to (1,1), c is 4 and the
  // numerator 2, so t = 0.5 and the point is (1,0).
  double t = cross(b.start - a.start, d2) / c;
  out.points[out.count++] = a.start + d1 * t;
  return out;
}

CarrierPoints carrier_line_circle(const OffsetLine& l, Vec2 center, double radius) {
  CarrierPoints out;
  Vec2 u = unit_or_zero(l.end - l.start);
  if ((u.x == 0 && u.y == 0) || !(radius > 0)) return out;
  // The foot of the perpendicular from the centre; both intersections lie at equal distances from
  // it along the line.
  Vec2 m = l.start + u * dot(center - l.start, u);
  double h = length(m - center);
  if (std::isnan(h) || h > radius) return out;
  // The squared half chord, factored to lose less precision than a difference of squares near
  // tangency. Radius 5 and h 3 give 2·8 = 16, hence s = 4.
  double big_l = (radius - h) * (radius + h);
  if (big_l <= 0) {
    out.points[out.count++] = m;
  } else {
    double s = std::sqrt(big_l);
    // The points come out in the line's direction of travel.
    out.points[out.count++] = m - u * s;
    out.points[out.count++] = m + u * s;
  }
  return out;
}

CarrierPoints carrier_circle_circle(Vec2 c1, double r1, Vec2 c2, double r2) {
  CarrierPoints out;
  double big_m = length(c2 - c1);
  if (!std::isfinite(big_m) || !(r1 > 0) || !(r2 > 0) || !(big_m > 0)) return out;
  // Leaves when the circles lie apart or one lies inside the other, which also keeps the product
  // under the root below from going negative.
  if (!(r1 + r2 - big_m >= 0) || !(big_m - std::fabs(r1 - r2) >= 0)) return out;
  double s = r1 + r2, e = std::fabs(r1 - r2);
  // Half the common chord, from the area of the triangle with sides r1, r2 and big_m; k is the
  // signed distance from c1 to that chord. Two radii of 5 with centres 6 apart give h =
  // sqrt(6·6·4·16)/12 = 4 and k = 3.
  double h = std::sqrt((e + big_m) * (big_m - e) * (s - big_m) * (s + big_m)) / (2 * big_m);
  double k = (big_m + s * (r1 - r2) / big_m) * 0.5;
  Vec2 u = (c2 - c1) / big_m;
  Vec2 m = c1 + u * k;
  // Very large radii can overflow the product above; no point is reported then.
  if (!std::isfinite(h) || !is_finite(m)) return out;
  if (h <= 0) {
    out.points[out.count++] = m;
  } else {
    Vec2 w{-u.y, u.x};
    // The point to the left of the direction from c1 to c2 comes first, so swapping the circles
    // swaps the order.
    out.points[out.count++] = m + w * h;
    out.points[out.count++] = m - w * h;
  }
  return out;
}
}  // namespace

CarrierPoints carrier_intersections(const OffsetSeg& a, const OffsetSeg& b) {
  return std::visit(
      base::Overloads{[](const OffsetLine& x, const OffsetLine& y) { return line_line(x, y); },
               [](const OffsetLine& x, const OffsetArc& y) { return carrier_line_circle(x, y.center, y.radius); },
               [](const OffsetArc& x, const OffsetLine& y) { return carrier_line_circle(y, x.center, x.radius); },
               [](const OffsetArc& x, const OffsetArc& y) { return carrier_circle_circle(x.center, x.radius, y.center, y.radius); }},
      a, b);
}

// The test is not symmetric: a meeting near an end of b still counts, so the order of the
// arguments matters.
bool offset_segs_cross(const OffsetSeg& a, const OffsetSeg& b, double tol) {
  double ea = param_tolerance(a, tol), eb = param_tolerance(b, tol);
  double near = 10 * tol;
  bool near_usable = std::isfinite(near) && near >= 0;
  Vec2 as = offset_seg_start_point(a), ae = offset_seg_end_point(a);
  for (Vec2 q : carrier_intersections(a, b)) {
    double ua = offset_seg_param(a, q), ub = offset_seg_param(b, q);
    // The slack at both ends admits meetings that rounding puts just outside a piece; a NaN
    // parameter fails the test and is passed over.
    if (!(ua >= -ea && ua <= 1 + ea && ub >= -eb && ub <= 1 + eb)) continue;
    if (!near_usable) return true;
    if (fast_length(q - as) > near && fast_length(q - ae) > near) return true;
  }
  return false;
}

// Takes the start of a and the end of b without comparing the ends between them, so callers must
// pass pieces that follow each other in this order.
std::optional<OffsetPiece> merge_offset_pieces(const OffsetPiece& a, const OffsetPiece& b, double tol) {
  if (!a.source || !b.source || *a.source != *b.source) return std::nullopt;
  std::optional<OffsetSeg> merged = std::visit(
      base::Overloads{[&](const OffsetArc& x, const OffsetArc& y) -> std::optional<OffsetSeg> {
                 if (!std::isfinite(tol) || !(tol >= 0)) return std::nullopt;
                 if (!(fast_length(x.center - y.center) <= tol) || !(std::fabs(x.radius - y.radius) <= tol)) return std::nullopt;
                 // A positive product demands equal directions and excludes empty sweeps. The
                 // limit stays below a full turn, where the bulge tan(sweep/4) would grow without
                 // bound; at the limit it is still about 12.7.
                 if (!(x.sweep * y.sweep > 0) || !(std::fabs(x.sweep + y.sweep) < 5.969026041820607)) return std::nullopt;
                 return OffsetArc{x.radius, x.start_angle, x.sweep + y.sweep, x.center};
               },
               [](const OffsetLine& x, const OffsetLine& y) -> std::optional<OffsetSeg> {
                 Vec2 da = x.end - x.start, db = y.end - y.start;
                 // The cross product bounds the sine of the angle by 1e-9, and the positive dot
                 // product rejects lines that double back or have no length.
                 if (std::fabs(cross(da, db)) > 1e-9 * fast_length(da) * fast_length(db) || dot(da, db) <= 0) return std::nullopt;
                 return OffsetLine{x.start, y.end};
               },
               [](const auto&, const auto&) -> std::optional<OffsetSeg> { return std::nullopt; }},
      a.seg, b.seg);
  if (!merged) return std::nullopt;
  return OffsetPiece{*merged, a.source, std::nullopt, a.start_width, b.end_width};
}

std::optional<OffsetPiece> keep_if_longer(const std::optional<OffsetPiece>& piece, double min_length) {
  // The negation also drops a piece whose size is NaN.
  if (!piece || !(offset_seg_size(piece->seg) > min_length)) return std::nullopt;
  return piece;
}

std::vector<PolyVertex> offset_pieces_to_vertices(const std::vector<OffsetPiece>& pieces) {
  std::vector<PolyVertex> out;
  out.reserve(pieces.size() + 1);
  for (const OffsetPiece& p : pieces) {
    // Inverts the sweep taken from the bulge in polyline_offset_pieces: a sweep of π gives
    // tan(π/4) = 1.
    double bulge = std::visit(base::Overloads{[](const OffsetLine&) { return 0.0; },
                                       [](const OffsetArc& a) { return std::tan(a.sweep / 4); }},
                              p.seg);
    // Only start points are written, so the end of the last piece is absent from the result; an
    // open run needs it appended, and the reserve above leaves room for one more vertex.
    out.push_back(PolyVertex{offset_seg_start_point(p.seg), bulge, p.start_width, p.end_width});
  }
  return out;
}

}  // namespace quodra::geom
