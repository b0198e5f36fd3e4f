// Extending one object's end to the nearest boundary edge in its own direction.
#include <algorithm>
#include <cmath>
#include <limits>
#include <iterator>
#include <optional>

#include "engine/cmd/trim/trim_curve_support.h"
#include "engine/cmd/trim/trim_geometry.h"
#include "engine/cmd/trim/trim_mline.h"
#include "engine/edges/dimension_frame.h"
#include "engine/edges/search_region.h"
#include "engine/pick/nearest_candidate.h"
#include "geom/arc.h"
#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_eval.h"
#include "geom/spline_join.h"

namespace quodra::engine {

namespace {

using geom::ArcSegment;
using geom::LineGeom;
using geom::kTau;
using geom::Segment;
using geom::Vec2;

// The nearest point ahead of p along the unit direction u (more than 1e-9 ahead)
// where the unbounded ray meets an edge, within the edge's own tolerance at its ends;
// the first met wins ties.
std::optional<Vec2> nearest_hit_ahead(Vec2 p, Vec2 u, const EdgeSegments& edges) {
  // Distances of 1e-9 or less are skipped, so a boundary that the end already touches does not
  // count as a hit of zero length. With distances 0, 9 and 4 the result lies 4 ahead.
  std::optional<double> best;
  for (double s : ray_boundary_distances(p, u, edges))
    if (s > 1e-9 && (!best || s < *best)) best = s;
  if (!best) return std::nullopt;
  return p + u * *best;
}

// Gives the zero vector when the two points practically coincide, since such an end has no
// direction of its own.
Vec2 end_direction(Vec2 from, Vec2 to) {
  return geom::length(to - from) > 1e-9 ? geom::unit_or_zero(to - from) : Vec2{0, 0};
}

// The candidate nearest to `from` turning counter-clockwise (or clockwise).
double nearest_turn(const std::vector<double>& cands, double from, bool ccw) {
  // The list must not be empty, as front() is read at once. Both callers return no_edge_error()
  // before they get here.
  double best = cands.front(), best_d = std::numeric_limits<double>::infinity();
  for (double c : cands) {
    double d = geom::normalize_angle(ccw ? c - from : from - c);
    // A candidate at the starting angle counts as a whole turn, so any other candidate beats it.
    // From 1 with candidates 3 and 0.5, counter-clockwise turns are 2 and about 5.78, giving 3;
    // clockwise they are about 4.28 and 0.5, giving 0.5.
    if (d <= 1e-14) d = kTau;
    if (d < best_d) best_d = d, best = c;
  }
  return best;
}

// The end strictly nearer the pick grows, and on a tie it is a. For a line from (0,0) to (10,0)
// picked at (9,1), b moves along (1,0); an edge at x = 15 puts it at (15,0).
std::expected<doc::EntityKind, CommandError> extend_line(const doc::Line& l, const EdgeSegments& edges, Vec2 pick) {
  const Vec2 a = l.a.xy(), b = l.b.xy();
  const bool at_end = geom::length(pick - b) < geom::length(pick - a);
  const Vec2 grow = at_end ? b : a, other = at_end ? a : b;
  const auto hit = nearest_hit_ahead(grow, end_direction(other, grow), edges);
  if (!hit) return std::unexpected(no_edge_error());
  // Built flat with z 0. extend_geometry_at_pick afterwards passes the result through
  // keep_piece_elevation together with the source object.
  doc::Line out{{a.x, a.y, 0}, {b.x, b.y, 0}};
  (at_end ? out.b : out.a) = {hit->x, hit->y, 0};
  return out;
}

std::expected<doc::EntityKind, CommandError> extend_arc(const doc::Arc& arc, const EdgeSegments& edges, Vec2 pick) {
  const double a0 = geom::normalize_angle(arc.start), a1 = geom::normalize_angle(arc.end);
  const double r = std::fabs(arc.radius);
  const Vec2 c = arc.center.xy();
  // The whole circle is tested, not just the arc, because the boundaries of interest cross the
  // part that is not drawn yet.
  const Segment circle = ArcSegment{{c, r, 0.0, kFullCircleEnd}, true};
  const std::vector<double> cands = arc_extension_angles(circle, c, a0, a1, edges);
  if (cands.empty()) return std::unexpected(no_edge_error());
  const Vec2 ps = c + Vec2{std::cos(a0), std::sin(a0)} * r, pe = c + Vec2{std::cos(a1), std::sin(a1)} * r;
  doc::Arc out{{c.x, c.y, 0}, r, a0, a1};
  // Arcs run counter-clockwise from start to end, so the end grows counter-clockwise and the start
  // clockwise. For an arc from 0 to 1 with candidates 2 and 5, the end moves to 2, or the start
  // moves back to 5.
  if (geom::length(pick - pe) < geom::length(pick - ps))
    out.end = geom::normalize_angle(nearest_turn(cands, a1, true));
  else
    out.start = geom::normalize_angle(nearest_turn(cands, a0, false));
  return out;
}

std::expected<doc::EntityKind, CommandError> extend_ellipse(const doc::Ellipse& el, const EdgeSegments& edges,
                                                            Vec2 pick) {
  const double s = geom::normalize_angle(el.end - el.start);
  // A full turn can normalize to 0 as well as to nearly kTau, so a sweep close to either value is
  // treated as closed.
  if (s <= 1e-14 || s >= kTau || std::fabs(s - kTau) < 1e-9) return std::unexpected(command_failed("Cannot extend a closed ellipse."));
  const geom::EllipseGeom g{el.center.xy(), el.major.xy(), el.ratio, 0.0, kTau};
  const double d_end = geom::length(pick - geom::ellipse_point(g, el.end));
  const double d_start = geom::length(pick - geom::ellipse_point(g, el.start));
  // 721 parameters make 720 steps of half a degree, with both 0 and kTau included so that the
  // sampled curve closes.
  std::vector<double> params(721);
  for (std::size_t i = 0; i <= 720; ++i) params[i] = static_cast<double>(i) * kTau / 720.0;
  std::vector<double> cands;
  for (double t : sampled_curve_cuts([&](double t) { return geom::ellipse_point(g, t); }, params, edges)) {
    t = geom::normalize_angle(t);
    const double off = geom::normalize_angle(t - el.start);
    // Keeps only parameters outside the present piece; the second test drops one that rounding has
    // placed just before the start. With start 1 and end 3 the sweep is 2: parameter 2 is 1 past
    // the start and is dropped, while 5 is 4 past it and is kept.
    if (off > s + 1e-12 && kTau - off >= 1e-12) cands.push_back(t);
  }
  if (cands.empty()) return std::unexpected(no_edge_error());
  doc::Ellipse out{{el.center.x, el.center.y, 0}, {el.major.x, el.major.y, 0}, el.ratio, el.start, el.end};
  if (d_start > d_end)
    out.end = nearest_turn(cands, el.end, true);
  else
    out.start = nearest_turn(cands, el.start, false);
  return out;
}

std::expected<doc::EntityKind, CommandError> extend_polyline(const doc::LwPolyline& pl, const EdgeSegments& edges,
                                                             Vec2 pick) {
  const std::size_t n = pl.vertices.size();
  if (pl.closed || n < 2) return std::unexpected(command_failed("Cannot extend that object."));
  doc::LwPolyline out = pl;
  auto& v = out.vertices;
  const bool at_last = geom::length(pick - v[n - 1].p) < geom::length(pick - v[0].p);
  // A segment's bulge and widths are stored at its first vertex, so growing the last end uses
  // vertex n - 2. With four vertices, grow, other and seg are 3, 2 and 2 at the last end, and 0, 1
  // and 0 at the first.
  const std::size_t grow = at_last ? n - 1 : 0, other = at_last ? n - 2 : 1, seg = at_last ? n - 2 : 0;
  const double bulge = v[seg].bulge;
  double ratio = 1;
  const Vec2 old_p = v[grow].p;
  if (auto arc = geom::arc_from_bulge(v[seg].p, v[seg + 1].p, bulge)) {
    const geom::ArcGeom& g = arc->arc;
    const double s = geom::arc_sweep(g.start_angle, g.end_angle);
    const double theta = geom::normalize_angle(std::atan2(old_p.y - g.center.y, old_p.x - g.center.x));
    // A positive bulge runs counter-clockwise towards the last vertex. Growing the first end goes
    // against the drawing direction, so the turn is reversed there.
    const bool ccw = (bulge > 0 && at_last) || (!(bulge > 0) && !at_last);
    const Segment circle = ArcSegment{{g.center, g.radius, 0.0, kFullCircleEnd}, true};
    std::vector<Vec2> hits;
    for (const Segment& e : edges)
      std::ranges::copy(geom::segment_intersections(circle, e, false), std::back_inserter(hits));
    const double best = smallest_turn(hits, g.center, theta, ccw, s, std::numeric_limits<double>::infinity());
    // An infinite result means that no crossing qualified.
    if (!std::isfinite(best)) return std::unexpected(no_edge_error());
    const double t = ccw ? theta + best : theta - best;
    v[grow].p = g.center + Vec2{std::cos(t), std::sin(t)} * g.radius;
    // A bulge is the tangent of a quarter of the swept angle, with the sign giving the direction.
    // A quarter circle (s = pi/2) grown by another pi/2 gives tan(pi/4) = 1, a half circle;
    // copysign keeps the side.
    v[seg].bulge = std::copysign(std::tan((s + best) / 4), bulge);
    ratio = (s + best) / std::max(s, 1e-15);
  } else {
    const Vec2 o = v[other].p;
    const auto hit = nearest_hit_ahead(old_p, end_direction(o, old_p), edges);
    if (!hit) return std::unexpected(no_edge_error());
    v[grow].p = *hit;
    const double old_len = geom::length(old_p - o);
    // The ratio of new to old segment length drives the widths below. A segment without length has
    // no taper to continue, so it uses 1.
    ratio = old_len <= 1e-12 ? 1.0 : geom::length(*hit - o) / old_len;
  }
  if (at_last) {
    // Continues the taper at the same rate. Widths 1 to 2 at ratio 1.5 end at 2.5; widths 2 to 1
    // at ratio 3 would reach -1 and stop at 0.
    v[seg].end_width = std::max(0.0, v[seg].start_width + ratio * (v[seg].end_width - v[seg].start_width));
  } else {
    v[0].start_width = std::max(0.0, v[0].end_width + ratio * (v[0].start_width - v[0].end_width));
  }
  out.closed = false;
  return out;
}

std::expected<doc::EntityKind, CommandError> extend_polyline3d(const doc::Polyline3d& pl, const EdgeSegments& edges,
                                                               Vec2 pick) {
  if (pl.closed) return std::unexpected(command_failed("Cannot extend a closed 3D polyline."));
  const auto& v = pl.points;
  // Refuses non-finite coordinates up front, because the direction and its plan length are
  // computed straight from them.
  if (v.size() < 2 || std::ranges::any_of(v, [](const doc::Vec3& p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
      }))
    return std::unexpected(command_failed("Cannot extend that object."));
  const std::size_t n = v.size();
  const bool at_last = geom::length(pick - v[n - 1].xy()) < geom::length(pick - v[0].xy());
  const std::size_t end = at_last ? n - 1 : 0, nb = at_last ? n - 2 : 1;
  const doc::Vec3 dir{v[end].x - v[nb].x, v[end].y - v[nb].y, v[end].z - v[nb].z};
  const double plan = std::hypot(dir.x, dir.y);
  // A vertical end segment gives no direction in plan to search along, and both the ray and the
  // factor below divide by this length.
  if (plan <= 1e-12) return std::unexpected(command_failed("The end segment has no length in plan."));
  std::optional<double> w;
  for (double s : ray_boundary_distances(v[end].xy(), {dir.x / plan, dir.y / plan}, edges))
    if (s > 1e-9 && (!w || s < *w)) w = s;
  if (!w) return std::unexpected(no_edge_error());
  doc::Polyline3d out = pl;
  // The hit distance is measured in plan, but the whole 3D direction is scaled, so the slope
  // continues. An end segment of (3, 4, 10) has plan length 5; a hit 10 ahead gives k = 2 and adds
  // (6, 8, 20).
  const double k = *w / plan;
  out.points[end] = {v[end].x + dir.x * k, v[end].y + dir.y * k, v[end].z + dir.z * k};
  return out;
}

std::expected<doc::EntityKind, CommandError> extend_spline(const geom::Spline& sp, const EdgeSegments& edges,
                                                           Vec2 pick) {
  if (sp.closed) return std::unexpected(command_failed("Cannot extend a closed spline."));
  if (!geom::spline_is_valid(sp)) return std::unexpected(command_failed("Invalid spline."));
  const auto [u0, u1] = geom::spline_domain(sp);
  const Vec2 ps = geom::spline_point_at(sp, u0, u0, u1), pe = geom::spline_point_at(sp, u1, u0, u1);
  // On a tie the far end grows, whereas lines, arcs and polylines grow their start in that case.
  const bool at_end = geom::length(pick - pe) <= geom::length(pick - ps);
  Vec2 t = geom::spline_tangent_at(sp, at_end ? u1 : u0);
  // The tangent at the start points into the curve, so it is turned round to point outwards.
  if (!at_end) t = -t;
  if (t.x == 0 && t.y == 0) return std::unexpected(command_failed("The spline has no direction at that end."));
  const Vec2 p = at_end ? pe : ps;
  // The probe is a finite segment along the end tangent, so boundaries farther away than its
  // length are not found.
  const LineGeom probe{p, p + t * kExtensionLength};
  std::optional<double> best;
  for (const Segment& e : edges)
    for (Vec2 q : geom::segment_intersections(probe, e, false))
      if (const double s = geom::dot(q - p, t); s > 1e-9 && (!best || s < *best)) best = s;
  if (!best) return std::unexpected(no_edge_error());
  auto out = geom::spline_extend(sp, at_end, *best);
  if (!out) return std::unexpected(command_failed("Cannot extend that spline."));
  return doc::EntityKind(std::move(*out));
}

// The end nearer the pick grows by the shorter of the reaches of its definition point
// and of its dimension-line end.
std::expected<doc::EntityKind, CommandError> extend_dimension(const doc::Dimension& dim, const EdgeSegments& edges,
                                                              Vec2 pick) {
  auto f = dimension_frame(dim);
  if (!f) return std::unexpected(f.error());
  // Projects the pick onto the measured direction from p13 and compares it with half the
  // measurement. With a measurement of 10, a pick projected at 6 moves p14, and one at 4 moves
  // p13.
  const bool second = geom::dot(pick - dim.p13.xy(), f->direction) >= f->measurement / 2;
  const Vec2 dir = second ? f->direction : -f->direction;
  // One shared minimum serves both starting points, so whichever meets a boundary first decides
  // how far the definition point moves.
  std::optional<double> grow;
  for (Vec2 from : {second ? dim.p14.xy() : dim.p13.xy(), second ? f->second_end : f->first_end})
    for (double s : ray_boundary_distances(from, dir, edges))
      if (s > 1e-9 && (!grow || s < *grow)) grow = s;
  if (!grow) return std::unexpected(no_edge_error());
  doc::Dimension out = dim;
  doc::Vec3& q = second ? out.p14 : out.p13;
  q.x += dir.x * *grow;
  q.y += dir.y * *grow;
  const std::string moved = second ? "p14" : "p13";
  // The moved point has left the place its association refers to, so that link is dropped;
  // associations of the other points stay.
  std::erase_if(out.assoc, [&](const doc::DimAssoc& a) { return a.point == moved; });
  out.block.reset();  // drawn again with the new measurement
  return doc::EntityKind(std::move(out));
}

}  // namespace

std::expected<doc::EntityKind, CommandError> extend_geometry_at_pick(const doc::EntityKind& geometry,
                                                                     const EdgeSegments& edges, Vec2 pick) {
  // Starts as the refusal, so a kind that matches no branch below returns this error. Errors also
  // leave before the elevation step, which needs a finished piece.
  std::expected<doc::EntityKind, CommandError> r = std::unexpected(command_failed("Cannot extend that object."));
  if (const auto* l = geometry.get_if<doc::Line>()) r = extend_line(*l, edges, pick);
  else if (const auto* a = geometry.get_if<doc::Arc>()) r = extend_arc(*a, edges, pick);
  else if (const auto* e = geometry.get_if<doc::Ellipse>()) r = extend_ellipse(*e, edges, pick);
  else if (const auto* p = geometry.get_if<doc::LwPolyline>()) r = extend_polyline(*p, edges, pick);
  else if (const auto* p3 = geometry.get_if<doc::Polyline3d>()) r = extend_polyline3d(*p3, edges, pick);
  else if (const auto* s = geometry.get_if<geom::Spline>()) r = extend_spline(*s, edges, pick);
  else if (const auto* dim = geometry.get_if<doc::Dimension>()) r = extend_dimension(*dim, edges, pick);
  else if (const auto* ml = geometry.get_if<doc::MLine>()) r = extend_mline_at_pick(*ml, edges, pick);
  if (!r) return r;
  return keep_piece_elevation(std::move(*r), geometry);
}

}  // namespace quodra::engine
