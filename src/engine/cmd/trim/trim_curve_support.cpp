/*
 * Turns the crossings of one subject with the edges into plain numbers along that subject: a curve
 * parameter, a distance, an angle, or an index plus a fraction. The crossing functions share no
 * state and convert the intersection points one by one. Their lists come back unsorted and may
 * hold the same crossing twice, so sorting and merging are left to the caller. A polyline is first
 * made into a chain, and a pick on it is measured by the same running length as its cuts, so that
 * the two can be compared.
 */
#include "engine/cmd/trim/trim_curve_support.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/edges/search_region.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::ArcSegment;
using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

// The sign tells the side: for a line, positive to the left of start to end; for an arc, positive
// outside its circle. The ends of the edge play no part, since only the sign change matters to the
// bisection. A line of no length gives 0, because the divisor is kept above zero.
double edge_side(const Segment& edge, Vec2 p) {
  if (const auto* l = std::get_if<LineGeom>(&edge)) {
    const Vec2 d = l->end - l->start;
    return geom::cross(d, p - l->start) / std::max(geom::length(d), 1e-300);
  }
  const auto& a = std::get<ArcSegment>(edge).arc;
  return geom::length(p - a.center) - a.radius;
}

}  // namespace

std::vector<double> sampled_curve_cuts(const std::function<Vec2(double)>& at, const std::vector<double>& params,
                                       const EdgeSegments& edges) {
  std::vector<double> cuts;
  std::vector<Vec2> pts;
  pts.reserve(params.size());
  for (double t : params) pts.push_back(at(t));
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vec2 p0 = pts[i], p1 = pts[i + 1], d = p1 - p0;
    const double len2 = geom::dot(d, d);
    geom::Extents chord_box;
    chord_box.add(p0);
    chord_box.add(p1);
    for (const Segment& e : edges) {
      const geom::Extents eb = segment_box(e);
      // The margin of 1e-9 keeps an edge that just touches the chord's box, for instance a
      // vertical edge at a vertical chord.
      if (eb.max.x < chord_box.min.x - 1e-9 || eb.min.x > chord_box.max.x + 1e-9 ||
          eb.max.y < chord_box.min.y - 1e-9 || eb.min.y > chord_box.max.y + 1e-9)
        continue;
      for (Vec2 x : geom::segment_intersections(LineGeom{p0, p1}, e, false)) {
        const double u = len2 <= 1e-18 ? 0.0 : std::clamp(geom::projection_ratio(x - p0, d), 0.0, 1.0);
        // The share along the chord is only a first estimate, because the curve need not run along
        // its parameter as evenly as the chord does.
        double t = params[i] + u * (params[i + 1] - params[i]);
        double f_lo = edge_side(e, p0);
        const double f_hi = edge_side(e, p1);
        // Bisection needs the two samples on opposite sides. Where an arc edge crosses one chord
        // twice, both samples lie on the same side and each crossing keeps its estimate from the
        // chord.
        if (std::isfinite(f_lo) && std::isfinite(f_hi) && f_lo * f_hi <= 0) {
          double lo = params[i], hi = params[i + 1];
          for (int k = 0; k < 60; ++k) {
            const double mid = (lo + hi) / 2, f_mid = edge_side(e, at(mid));
            // f_lo must stay the side at lo, so it moves along with lo. If f_lo is 0 the product
            // is 0 in every round, and hi closes in on the sample that already lies on the edge.
            if (f_lo * f_mid <= 0) {
              hi = mid;
            } else {
              lo = mid;
              f_lo = f_mid;
            }
          }
          t = (lo + hi) / 2;
        }
        cuts.push_back(t);
      }
    }
  }
  return cuts;
}

std::vector<WidthSegment> polyline_chain(const doc::LwPolyline& pl) {
  std::vector<WidthSegment> chain;
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  // Four vertices give 4 pairs when closed, the last one from v[3] back to v[0], and 3 when open.
  const std::size_t pairs = n < 2 ? 0 : (pl.closed ? n : n - 1);
  for (std::size_t k = 0; k < pairs; ++k) {
    // Converting one pair at a time ties the piece to the widths of v[k]. A pair that yields no
    // segment is skipped, so a chain index is not always a vertex index.
    const std::vector<Segment> s = geom::polyline_segments({{v[k], v[(k + 1) % n]}, false});
    if (!s.empty()) chain.push_back({s.front(), v[k].start_width, v[k].end_width});
  }
  return chain;
}

// With pieces 10 and 5 long, a point nearest the middle of the second gives 10 + 0.5 * 5 = 12.5.
// On a tie the earlier piece wins, and an empty chain gives 0.
double chain_distance_at(const std::vector<WidthSegment>& chain, Vec2 p) {
  double best = std::numeric_limits<double>::infinity(), result = 0, before = 0;
  for (const WidthSegment& ws : chain) {
    const double len = geom::segment_length(ws.segment);
    Vec2 q;
    if (const auto* l = std::get_if<LineGeom>(&ws.segment)) {
      const Vec2 d = l->end - l->start;
      const double len2 = geom::dot(d, d);
      q = len2 <= 1e-18 ? l->start : l->start + d * std::clamp(geom::projection_ratio(p - l->start, d), 0.0, 1.0);
    } else {
      q = geom::arc_closest_point(std::get<ArcSegment>(ws.segment).arc, p);
    }
    if (const double dist = geom::length(p - q); dist < best) {
      best = dist;
      result = before + geom::segment_parameter_at_point(ws.segment, q) * len;
    }
    before += len;
  }
  return result;
}

// The dot product is a distance only because d has length 1; points behind b come out negative.
// The line is crossed as unbounded, so point_on_edge then drops the hits beyond an edge's own
// ends.
std::vector<double> ray_boundary_distances(Vec2 b, Vec2 d, const EdgeSegments& edges) {
  std::vector<double> out;
  for (const Segment& e : edges)
    for (Vec2 x : geom::segment_intersections(LineGeom{b, b + d}, e, true))
      if (point_on_edge(e, x))
        if (const double s = geom::dot(x - b, d); std::isfinite(s)) out.push_back(s);
  return out;
}

namespace {
double angle_from_centre(Vec2 c, Vec2 p) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }
}  // namespace

std::vector<double> line_cut_parameters(Vec2 a, Vec2 b, const EdgeSegments& edges) {
  const Vec2 d = b - a;
  const double len2 = geom::dot(d, d);
  std::vector<double> out;
  for (const Segment& e : edges)
    for (Vec2 x : geom::segment_intersections(LineGeom{a, b}, e, false))
      if (const double t = len2 <= 1e-18 ? 0.0 : geom::projection_ratio(x - a, d); t > 1e-9 && t < 0.999999999)
        out.push_back(t);
  return out;
}

std::vector<double> arc_cut_angles(const Segment& arc, Vec2 centre, double start, double sweep,
                                   const EdgeSegments& edges) {
  std::vector<double> out;
  for (const Segment& e : edges)
    for (Vec2 x : geom::segment_intersections(arc, e, false)) {
      // Measuring from the start lets an arc run through angle 0: with a start of 350° and a
      // crossing at 10°, the difference of -340° normalizes to 20°.
      const double from_start = angle_from_centre(centre, x) - start;
      if (!std::isfinite(from_start)) continue;
      if (const double g = geom::normalize_angle(from_start); g > 1e-9 && g < sweep - 1e-9) out.push_back(g);
    }
  return out;
}

std::vector<double> circle_crossing_angles(const Segment& circle, Vec2 centre, const EdgeSegments& edges) {
  std::vector<double> out;
  for (const Segment& e : edges)
    for (Vec2 x : geom::segment_intersections(circle, e, false)) out.push_back(angle_from_centre(centre, x));
  return out;
}

std::vector<double> arc_extension_angles(const Segment& circle, Vec2 centre, double start, double end,
                                         const EdgeSegments& edges) {
  const double s = geom::arc_sweep(start, end);
  const double limit = s + 1e-12;
  std::vector<double> out;
  for (const Segment& e : edges)
    for (Vec2 x : geom::segment_intersections(circle, e, false)) {
      const double a = angle_from_centre(centre, x);
      const double g = geom::normalize_angle(a - start);
      // The second test drops a crossing a hair before the start, which would otherwise count as
      // almost a full turn away. What is kept is the angle about the centre, not the offset from
      // the start as in arc_cut_angles.
      if (g > limit && geom::kTau - g >= 1e-12) out.push_back(a);
    }
  return out;
}

std::vector<double> dimension_cut_distances(Vec2 p13, Vec2 p14, Vec2 h, Vec2 dir, double m,
                                            const EdgeSegments& edges) {
  std::vector<double> out;
  // Each distance is measured from its own line's origin, so an edge that crosses several of the
  // three lines adds several numbers.
  for (Vec2 origin : {h, p13, p14 - dir * m})
    for (const Segment& e : edges)
      for (Vec2 x : geom::segment_intersections(LineGeom{origin, origin + dir * m}, e, false))
        if (const double d = geom::dot(x - origin, dir); d > 1e-9 && d < m - 1e-9) out.push_back(d);
  return out;
}

std::vector<Polyline3dEdge> polyline3d_edges(const std::vector<doc::Vec3>& vertices, std::size_t count, std::size_t n) {
  std::vector<Polyline3dEdge> out;
  if (n == 0) return out;
  for (std::size_t i = 0; i < count; ++i)
    if (i < n && i < vertices.size() && (i + 1) % n < vertices.size())
      out.push_back({i, vertices[i].xy(), vertices[(i + 1) % n].xy()});
  return out;
}

// A crossing halfway along edge 2 gives 2.5. One at the vertex between edges 2 and 3 gives 3 from
// both, so merging later leaves a single cut.
void segment_cut_parameters(const Polyline3dEdge& edge, const EdgeSegments& edges, std::vector<double>& out) {
  const Vec2 a = edge.start, d = edge.end - edge.start;
  const double len2 = geom::dot(d, d);
  for (const Segment& e : edges)
    for (Vec2 x : geom::segment_intersections(LineGeom{a, edge.end}, e, false))
      out.push_back(static_cast<double>(edge.index) +
                    (len2 <= 1e-18 ? 0.0 : std::clamp(geom::projection_ratio(x - a, d), 0.0, 1.0)));
}

}  // namespace quodra::engine
