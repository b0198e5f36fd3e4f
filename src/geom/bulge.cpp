// Bulge polylines: pieces, flattening, measures and walks along pieces.
#include "geom/bulge.h"

#include <algorithm>
#include <cstddef>

#include "base/overloads.h"
#include "geom/arc.h"
#include "geom/detail/polar.h"

namespace quodra::geom {

namespace {
// Piece i of an n-vertex polyline, as polyline_segments forms it.
std::optional<Segment> piece(const PolyVertex& a, const PolyVertex& b) {
  // The negated comparison treats a NaN length as zero too. Coincident vertices with a real bulge
  // get past this line, find no arc below, and end up as a zero-length line.
  if (!(length(a.p - b.p) > kLengthTol) && std::fabs(a.bulge) < kBulgeTol) return std::nullopt;
  if (auto arc = arc_from_bulge(a.p, b.p, a.bulge)) return Segment{*arc};
  return Segment{LineGeom{a.p, b.p}};
}

std::size_t piece_count(std::size_t n, bool closed) {
  // The count is unsigned, so n - 1 would wrap to a huge number for an empty polyline.
  if (n == 0) return 0;
  return closed ? n : n - 1;
}

std::size_t piece_count(const BulgePolyline& pl) { return piece_count(pl.vertices.size(), pl.closed); }

// The signed sweep an arc piece adds to the area: positive when travelled anticlockwise.
double signed_sweep(const ArcSegment& a) {
  // Stored angles always run anticlockwise, so the sweep itself carries no direction; the sign has
  // to come from ccw.
  double s = arc_sweep(a.arc.start_angle, a.arc.end_angle);
  return a.ccw ? s : -s;
}

// For an arc the tangent is the radius vector turned a quarter turn anticlockwise, negated for
// clockwise travel. About centre (1, 0), the point (1, 1) has radius (0, 1) and tangent (-1, 0),
// or (1, 0) when run clockwise.
Vec2 direction_at(const Segment& s, Vec2 point) {
  return std::visit(base::Overloads{[](const LineGeom& l) { return unit_or_zero(l.end - l.start); },
                             [point](const ArcSegment& a) {
                               Vec2 r = point - a.arc.center;
                               Vec2 t{-r.y, r.x};
                               return unit_or_zero(a.ccw ? t : -t);
                             }},
                    s);
}
}  // namespace

std::vector<Segment> polyline_segments(const BulgePolyline& polyline) {
  std::vector<Segment> out;
  std::size_t n = polyline.vertices.size();
  std::size_t m = piece_count(polyline);
  // n is enough for both open and closed polylines; skipped pieces only leave some capacity
  // unused.
  out.reserve(n);
  for (std::size_t i = 0; i < m; ++i)
    if (auto s = piece(polyline.vertices[i], polyline.vertices[(i + 1) % n])) out.push_back(*s);
  return out;
}

void segment_points(const Segment& segment, double tolerance, std::vector<Vec2>& out) {
  std::visit(base::Overloads{[&](const LineGeom& l) {
                        out.push_back(l.start);
                        out.push_back(l.end);
                      },
                      [&](const ArcSegment& a) {
                        // The caller's vector may already hold points of earlier pieces, so only
                        // the part appended from here on may be reversed for a clockwise arc.
                        std::size_t first = out.size();
                        arc_points(a.arc, tolerance, out);
                        if (!a.ccw) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
                      }},
             segment);
}

std::vector<Vec2> segment_chain_points(std::span<const Segment> segments, double tolerance) {
  std::vector<Vec2> out, piece;
  for (const Segment& s : segments) {
    piece.clear();
    segment_points(s, tolerance, piece);
    // Only an exactly equal point is dropped, so small gaps between separate segments survive in
    // the output. polyline_to_points compares within kLengthTol instead, because its pieces are
    // known to join.
    std::size_t from = !out.empty() && !piece.empty() && piece.front() == out.back() ? 1 : 0;
    out.insert(out.end(), piece.begin() + static_cast<std::ptrdiff_t>(from), piece.end());
  }
  return out;
}

std::vector<Vec2> polyline_to_points(const BulgePolyline& polyline, double tolerance) {
  std::vector<Vec2> out;
  std::vector<Vec2> fresh;
  for (const Segment& s : polyline_segments(polyline)) {
    fresh.clear();
    segment_points(s, tolerance, fresh);
    auto begin = fresh.begin();
    // An arc's end is computed from its centre and angle and can miss the shared vertex by a
    // rounding error, so exact equality would leave near-duplicate points at the joints.
    if (!out.empty() && !fresh.empty() && length(fresh.front() - out.back()) <= kLengthTol) ++begin;
    out.insert(out.end(), begin, fresh.end());
  }
  // A single vertex, or several coincident ones without bulges, forms no pieces; it still flattens
  // to one point, so only a polyline without vertices gives an empty result.
  if (out.empty() && !polyline.vertices.empty()) out.push_back(polyline.vertices.front().p);
  return out;
}

double segment_length(const Segment& segment) {
  return std::visit(base::Overloads{[](const LineGeom& l) { return length(l.end - l.start); },
                             [](const ArcSegment& a) {
                               return a.arc.radius * arc_sweep(a.arc.start_angle, a.arc.end_angle);
                             }},
                    segment);
}

double polyline_length(const BulgePolyline& polyline) {
  double total = 0.0;
  for (const Segment& s : polyline_segments(polyline)) total += segment_length(s);
  return total;
}

double polyline_area(const BulgePolyline& polyline) {
  const auto& v = polyline.vertices;
  std::size_t n = v.size();
  if (n == 0) return 0.0;
  // Measuring from the first vertex keeps the products small for figures far from the origin. It
  // also makes the closing chord's cross product zero, which is why the loop can stop before it.
  Vec2 p0 = v[0].p;
  double sum = 0.0;
  auto arc_term = [&](const PolyVertex& a, const PolyVertex& b) {
    if (auto arc = arc_from_bulge(a.p, b.p, a.bulge)) {
      double theta = signed_sweep(*arc);
      // This is twice the area between chord and arc, in step with the doubled cross products, and
      // is halved at the return. A half circle of radius 1 adds pi - sin(pi) = pi, thus pi / 2 in
      // the end. A clockwise arc has a negative theta, and as sine is odd the whole term changes
      // sign.
      sum += arc->arc.radius * arc->arc.radius * (theta - std::sin(theta));
    }
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    sum += cross(v[i].p - p0, v[i + 1].p - p0);
    arc_term(v[i], v[i + 1]);
  }
  // The straight closing chord adds nothing, but a bulge on the last vertex still does, and it
  // counts only when the polyline is closed.
  if (polyline.closed) arc_term(v[n - 1], v[0]);
  return sum / 2;
}

// Sums area times centroid over signed parts, the triangles fanned out from the first vertex and
// the slices between chords and arcs, then divides by the total area. Every position is relative
// to p0, which is added back at the end.
std::optional<Vec2> polyline_centroid(const BulgePolyline& polyline) {
  const auto& v = polyline.vertices;
  std::size_t n = v.size();
  if (n == 0) return std::nullopt;
  Vec2 p0 = v[0].p;
  double area = 0.0;
  Vec2 moment{};
  auto arc_term = [&](const PolyVertex& a, const PolyVertex& b) {
    auto arc = arc_from_bulge(a.p, b.p, a.bulge);
    if (!arc) return;
    double r = arc->arc.radius;
    double s = arc_sweep(arc->arc.start_angle, arc->arc.end_angle);
    double g = r * r * (s - std::sin(s)) / 2;
    // A vanishing or NaN slice is left out here, before s - sin(s) becomes a divisor below.
    if (!(g > 0)) return;
    double half = std::sin(s / 2);
    // Distance from the arc's centre to the centroid of the slice, along the line through the
    // arc's midpoint. For a half circle of radius 1 it is 4 / (3 * pi), about 0.424.
    double d = 4 * r * half * half * half / (3 * (s - std::sin(s)));
    double mid_angle = s >= kTau ? arc->arc.start_angle + kPi : arc->arc.start_angle + s / 2;
    Vec2 mid = detail::point_at_angle(arc->arc.center, r, mid_angle);
    Vec2 dir = unit_or_zero(mid - arc->arc.center);
    // s is unsigned, so the direction enters only here; a clockwise slice takes its area and
    // moment away.
    double signed_area = arc->ccw ? g : -g;
    area += signed_area;
    moment = moment + ((arc->arc.center - p0) + dir * d) * signed_area;
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    Vec2 a = v[i].p - p0, b = v[i + 1].p - p0;
    double t = cross(a, b) / 2;
    area += t;
    // The triangle p0, a, b has its centroid at (a + b) / 3 relative to p0, weighted by its signed
    // area t.
    moment = moment + (a + b) * (t / 3);
    arc_term(v[i], v[i + 1]);
  }
  if (polyline.closed) arc_term(v[n - 1], v[0]);
  double far = 0.0;
  for (const PolyVertex& pv : v) far = std::fmax(far, length(pv.p - p0));
  // The threshold grows with the square of the figure's size, so tiny and huge shapes are judged
  // alike. Vertices (0, 0), (1, 1), (2, 2) give area 0 against about 8e-12. When all vertices
  // coincide both sides are 0 and the strict comparison still refuses the division.
  if (!std::isfinite(area) || !(std::fabs(area) > 1e-12 * far * far)) return std::nullopt;
  return p0 + moment / area;
}

Extents polyline_bounds(const BulgePolyline& polyline) { return polyline_bounds(polyline.vertices, polyline.closed); }

// The pieces are taken one at a time as polyline_segments forms them: bounds are asked of
// every polyline of a drawing, and a list of them made for each costs more than the walk.
Extents polyline_bounds(std::span<const PolyVertex> v, bool closed) {
  Extents box;
  // Adding the vertices first covers a lone vertex and pieces that are skipped below; the pieces
  // then only widen the box where an arc bulges past its ends.
  for (const PolyVertex& pv : v) box.add(pv.p);
  const std::size_t n = v.size(), m = piece_count(n, closed);
  for (std::size_t i = 0; i < m; ++i) {
    const std::optional<Segment> s = piece(v[i], v[(i + 1) % n]);
    if (!s) continue;
    Extents piece_box = std::visit(
        base::Overloads{[](const LineGeom& l) { return line_extents(l); }, [](const ArcSegment& a) { return arc_bounds(a.arc); }},
        *s);
    if (!piece_box.is_empty()) box = extents_union(box, piece_box);
  }
  return box;
}

BulgePolyline polyline_from_points(const std::vector<Vec2>& points, bool closed) {
  BulgePolyline pl;
  pl.closed = closed;
  pl.vertices.reserve(points.size());
  for (Vec2 p : points) pl.vertices.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
  return pl;
}

Vec2 path_segment_end_point(const Segment& segment) {
  return std::visit(base::Overloads{[](const LineGeom& l) { return l.end; },
                                    [](const ArcSegment& a) {
                                      return detail::point_at_angle(a.arc.center, a.arc.radius,
                                                                    a.ccw ? a.arc.end_angle : a.arc.start_angle);
                                    }},
                    segment);
}

Vec2 path_segment_start_point(const Segment& segment) {
  return std::visit(base::Overloads{[](const LineGeom& l) { return l.start; },
                                    [](const ArcSegment& a) {
                                      return detail::point_at_angle(a.arc.center, a.arc.radius,
                                                                    a.ccw ? a.arc.start_angle : a.arc.end_angle);
                                    }},
                    segment);
}

Vec2 segment_point_at(const Segment& segment, double t) {
  return std::visit(base::Overloads{[t](const LineGeom& l) { return l.start + (l.end - l.start) * t; },
                             [t](const ArcSegment& a) {
                               double s = arc_sweep(a.arc.start_angle, a.arc.end_angle);
                               // A clockwise arc starts at its stored end angle, so the fraction
                               // runs backwards. For angles 0 to pi and t = 0.25 the angle is 0.75
                               // * pi.
                               double angle = a.ccw ? a.arc.start_angle + t * s : a.arc.start_angle + (1 - t) * s;
                               return detail::point_at_angle(a.arc.center, a.arc.radius, angle);
                             }},
                    segment);
}

double segment_parameter_at_point(const Segment& segment, Vec2 p) {
  return std::visit(base::Overloads{[p](const LineGeom& l) {
                               Vec2 d = l.end - l.start;
                               double dd = dot(d, d);
                               // Too short a line has no usable direction to project on, so each
                               // point maps to its start.
                               if (dd <= kLengthTolSq) return 0.0;
                               return std::clamp(projection_ratio(p - l.start, d), 0.0, 1.0);
                             },
                             [p](const ArcSegment& a) {
                               Vec2 r = p - a.arc.center;
                               // The anticlockwise offset from the stored start angle. A direction
                               // outside the sweep has an offset larger than the sweep and clamps
                               // to the stored end, even if it lies just before the start.
                               double m = normalize_angle(normalize_angle(std::atan2(r.y, r.x)) - a.arc.start_angle);
                               double s = normalize_angle(a.arc.end_angle - a.arc.start_angle);
                               // Equal angles normalise to a sweep near 0 but stand for a full
                               // circle, so the offset is divided by a whole turn instead.
                               double divisor = s > kSweepTol ? std::fmax(s, 1e-15) : kTau;
                               double t = std::clamp(m / divisor, 0.0, 1.0);
                               return a.ccw ? t : 1 - t;
                             }},
                    segment);
}

Vec2 segment_midpoint(const Segment& segment) {
  return std::visit(base::Overloads{[](const LineGeom& l) { return point_midpoint(l.start, l.end); },
                             [](const ArcSegment& a) { return arc_midpoint(a.arc); }},
                    segment);
}

namespace {
// piece_len must be positive, which both callers check first. The clamp puts a distance before the
// piece on its start and absorbs the slack at its end.
PathPoint point_on_piece(const Segment& s, double acc, double piece_len, double distance) {
  double t = std::clamp((distance - acc) / piece_len, 0.0, 1.0);
  Vec2 p = segment_point_at(s, t);
  return {p, direction_at(s, p)};
}

PathPoint path_end(const Segment& last) {
  Vec2 p = path_segment_end_point(last);
  return {p, direction_at(last, p)};
}
}  // namespace

std::optional<PathPoint> segments_point_at_length(const std::vector<Segment>& segments, double distance) {
  if (segments.empty()) return std::nullopt;
  double acc = 0.0;
  for (const Segment& s : segments) {
    double len = segment_length(s);
    // Zero-length pieces are passed over, since they have no direction and would divide by zero.
    // The slack lets a distance equal to the summed length match despite rounding. With sides of
    // length 1 and distance 1.5, the second piece matches with acc = 1 and fraction 0.5.
    if (len > 0 && acc + len + 1e-12 >= distance) return point_on_piece(s, acc, len, distance);
    acc += len;
  }
  return path_end(segments.back());
}

std::vector<double> segments_cumulative_lengths(const std::vector<Segment>& segments) {
  std::vector<double> cum;
  cum.reserve(segments.size() + 1);
  double acc = 0.0;
  cum.push_back(acc);
  for (const Segment& s : segments) {
    acc += segment_length(s);
    cum.push_back(acc);
  }
  return cum;
}

std::optional<PathPoint> segments_point_at_length(const std::vector<Segment>& segments,
                                                   const std::vector<double>& cumulative, double distance) {
  if (segments.empty()) return std::nullopt;
  // A NaN length breaks the ordering a bisection needs; walk instead.
  if (cumulative.size() != segments.size() + 1 || !(cumulative.back() >= 0.0))
    return segments_point_at_length(segments, distance);
  // First piece whose end (plus the slack) reaches the distance; the prefix sums were
  // formed exactly as the walk forms them, so the answers agree.
  auto it = std::lower_bound(cumulative.begin() + 1, cumulative.end(), distance,
                             [](double c, double d) { return !(c + 1e-12 >= d); });
  // The bisection can stop at a zero-length piece, which the plain walk skips, so the search moves
  // on. With prefixes 0, 0, 1, 2, 3 and distance -3 it stops at index 1 and the answer comes from
  // index 2.
  for (auto i = static_cast<std::size_t>(it - cumulative.begin()); i < cumulative.size(); ++i) {
    double len = cumulative[i] - cumulative[i - 1];
    // The length is measured again because a difference of prefix sums carries rounding, and the
    // fraction along the piece would then differ from the walk's.
    double own = segment_length(segments[i - 1]);
    if (own > 0 && len >= 0) return point_on_piece(segments[i - 1], cumulative[i - 1], own, distance);
  }
  return path_end(segments.back());
}

}  // namespace quodra::geom
