// Candidates that depend on pairs of curves or on the last point, their ranking, and
// deferred tangent and perpendicular ends.
#include "engine/snap/snap_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/detail/numbers.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/pick/entity_heights.h"
#include "engine/snap/curve_eval.h"
#include "engine/snap/osnap_modes.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/snap/snap_choice.h"
#include "geom/arc.h"
#include "geom/curve_geometry.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// The bounds are inclusive, so a point exactly on the clip edge counts as inside. Without a clip
// all points pass.
bool in_clip(Vec2 p, const std::optional<geom::Extents>& clip) {
  return !clip || (p.x >= clip->min.x && p.x <= clip->max.x && p.y >= clip->min.y && p.y <= clip->max.y);
}

// Compares bounding boxes, not the segment itself, so a diagonal line that passes beside the
// rectangle can still be kept. That costs work but loses no intersection. With no rectangle
// nothing is filtered out.
bool segment_touches_box(const geom::Segment& s, const std::optional<geom::Extents>& rect) {
  if (!rect) return true;
  geom::Extents b;
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) b.add(l->start), b.add(l->end);
  else b = geom::arc_bounds(std::get<geom::ArcSegment>(s).arc);
  if (b.is_empty() || rect->is_empty()) return false;
  // The slack grows with the size of the coordinates: for a box around x = 1,000,000 it is 0.001,
  // for one near the origin 1e-9. It keeps rounding in the segment's bounds from dropping a
  // segment that just touches the rectangle.
  const double g = 1e-9 * std::max({1.0, std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.max.x), std::fabs(b.max.y),
                                    b.max.x - b.min.x, b.max.y - b.min.y});
  return b.min.x - g <= rect->max.x && rect->min.x <= b.max.x + g && b.min.y - g <= rect->max.y &&
         rect->min.y <= b.max.y + g;
}

// Kinds that take part in apparent intersections. Ellipses and splines are left out, so they
// contribute real crossings only.
bool apparent_kind(const Curve& c) {
  return std::holds_alternative<geom::Segment>(c) || std::holds_alternative<geom::CircleGeom>(c) ||
         std::holds_alternative<InfiniteLine>(c);
}

// A full-turn arc can end up with equal start and end angles after normalizing; point_on_arc_sweep
// reads equal angles as a whole turn, not as an empty arc.
DeferredGeom arc_deferred(const geom::ArcGeom& a) {
  return DeferredArc{a.center, a.radius, geom::normalize_angle(a.start_angle), geom::normalize_angle(a.end_angle)};
}

// Must not be given a DeferredLine: std::get would throw. Callers check is_round or handle the
// line first.
geom::CircleGeom circle_of(const DeferredGeom& g) {
  if (const auto* c = std::get_if<DeferredCircle>(&g)) return {c->center, c->radius};
  const auto& a = std::get<DeferredArc>(g);
  return {a.center, a.radius};
}
bool is_round(const DeferredGeom& g) { return !std::holds_alternative<DeferredLine>(g); }

// Adds the feet and tangent points of lines from P, the last point, without looking at the cursor.
// The ranking in snap_in_space applies the aperture afterwards, so far points may be added here.
void perp_tangent(const Curve& curve, Vec2 P, std::uint32_t modes, std::vector<SnapCandidate>& out) {
  const bool perp = modes & kOsnapPerpendicular, tan = modes & kOsnapTangent;
  std::visit(
      [&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          if (const auto* l = std::get_if<geom::LineGeom>(&g)) {
            if (perp) out.push_back({kOsnapPerpendicular, closest_point_on_line(l->start, l->end, P)});
            return;
          }
          const geom::ArcGeom& a = std::get<geom::ArcSegment>(g).arc;
          if (perp)
            for (Vec2 q : perpendicular_feet(arc_deferred(a), P, P)) out.push_back({kOsnapPerpendicular, q});
          if (tan)
            for (Vec2 q : geom::circle_tangent_points({a.center, a.radius}, P))
              if (point_on_arc_sweep(arc_deferred(a), q)) out.push_back({kOsnapTangent, q});
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          // A full circle offers just the foot on P's side, while an arc tries both ends of the
          // diameter. With centre (0,0), radius 5 and P (10,0) the result is (5,0). At the centre
          // there is no direction to follow, so the point at angle zero stands in and the division
          // by zero is avoided.
          if (perp) {
            const Vec2 v = P - g.center;
            const double len = geom::length(v);
            out.push_back({kOsnapPerpendicular, len <= 1e-9 ? g.center + Vec2{g.radius, 0} : g.center + v * (g.radius / len)});
          }
          if (tan)
            for (Vec2 q : geom::circle_tangent_points(g, P)) out.push_back({kOsnapTangent, q});
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          // A closed ellipse's parameters differ by a whole turn, which normalizes to about zero;
          // that is widened back to a full turn so that the search has a range to run over.
          double s = geom::normalize_angle(g.end_param - g.start_param);
          if (s <= 1e-14) s = geom::kTau;
          if (perp)
            for (Vec2 q : curve_roots_from_point(curve, g.start_param, g.start_param + s, P, false))
              out.push_back({kOsnapPerpendicular, q});
          if (tan) {
            // Tangency survives an affine map, so P is moved into the frame where the ellipse is
            // the unit circle and the problem is solved there. With major axis (4,0), ratio 0.5
            // and P 8 to the right of the centre, local is (2,0), the unit tangent points are
            // (0.5, ±0.866), and the ellipse points lie at (2, ±1.732) from the centre.
            const Vec2 minor = Vec2{-g.major_axis.y, g.major_axis.x} * g.ratio;
            const double la = geom::length(g.major_axis), lb = geom::length(minor);
            // A zero axis, for example from ratio 0, would divide by zero in the mapping below.
            if (!(la > 0) || !(lb > 0) || !std::isfinite(la) || !std::isfinite(lb)) return;
            const Vec2 v = P - g.center;
            const Vec2 local{geom::dot(v, g.major_axis) / (la * la), geom::dot(v, minor) / (lb * lb)};
            // The tangent points of the unit circle give the parameters of the ellipse's.
            const std::vector<Vec2> params = geom::circle_tangent_points({{0, 0}, 1.0}, local);
            for (const std::optional<Vec2>& q : ellipse_arc_points_at(params, g))
              if (q) out.push_back({kOsnapTangent, *q});
          }
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          // Validity is checked before the domain is read, and an empty or non-finite domain ends
          // the work before sampling.
          if (!geom::spline_is_valid(g)) return;
          auto [t0, t1] = geom::spline_domain(g);
          if (!(t0 < t1) || !std::isfinite(t0) || !std::isfinite(t1)) return;
          if (perp)
            for (Vec2 q : curve_roots_from_point(curve, t0, t1, P, false)) out.push_back({kOsnapPerpendicular, q});
          if (tan)
            for (Vec2 q : curve_roots_from_point(curve, t0, t1, P, true)) out.push_back({kOsnapTangent, q});
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // The direction is turned into a second point because the helper takes two points. An
          // infinite line has no tangent candidates.
          if (perp) out.push_back({kOsnapPerpendicular, closest_point_on_line(g.base, g.base + g.direction, P)});
        }
      },
      curve);
}

Vec2 nearest_on_segment(const geom::Segment& s, Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return geom::line_closest_point(*l, p);
  return geom::arc_closest_point(std::get<geom::ArcSegment>(s).arc, p);
}

}  // namespace

// Gives a mode whose name is "None" a neutral label to show.
std::string snap_label(std::uint32_t mode) {
  std::string_view n = osnap_mode_name(mode);
  return n == "None" ? "Snap" : std::string(n);
}

// Samples indices i0 to i1 inclusive on a fixed grid of 512 steps over t0..t1. The parameter
// depends on the index and the whole range, so a partial run yields the same samples as a full
// one. Points are relative to origin; the second value is stored as it comes.
std::vector<CurveSample> curve_samples(const std::function<Vec2(double)>& at, const std::function<Vec2(double)>& second,
                                       double t0, double t1, std::size_t i0, std::size_t i1, Vec2 origin) {
  std::vector<CurveSample> out;
  for (std::size_t i = i0; i <= i1; ++i) {
    const double t = t0 + (t1 - t0) * static_cast<double>(i) / 512;
    out.push_back({at(t) - origin, second(t)});
  }
  return out;
}

// Finds points where the line from P meets the curve at a right angle (dot product of C(t) - P and
// the derivative is zero) or touches it (cross product is zero). It samples 512 intervals, bisects
// where the sign changes, then checks each result. Curves other than ellipses and splines give an
// empty list, and at most 16 points are returned.
std::vector<Vec2> curve_roots_from_point(const Curve& curve, double t0, double t1, Vec2 P, bool tangent) {
  std::vector<Vec2> out;
  const auto* ell = std::get_if<geom::EllipseGeom>(&curve);
  const auto* spl = std::get_if<geom::Spline>(&curve);
  if (!ell && !spl) return out;
  double dlo = t0, dhi = t1;
  // The step and limits for the spline derivative come from the spline's full domain, not from
  // t0..t1, so searching a narrower range does not alter the derivative at a given t.
  if (spl) std::tie(dlo, dhi) = geom::spline_domain(*spl);
  const Vec2 minor = ell ? Vec2{-ell->major_axis.y, ell->major_axis.x} * ell->ratio : Vec2{};
  const double h = (dhi - dlo) * 1e-7;
  const auto C = [&](double t) -> Vec2 {
    if (ell) return ellipse_point_eval(ell->center, ell->major_axis, ell->ratio, t);
    return spline_point_eval(*spl, t);
  };
  const auto D = [&](double t) -> Vec2 {
    if (ell) return ellipse_derivative_eval(minor, ell->major_axis, t);
    return spline_derivative_eval(*spl, h, dlo, dhi, t);
  };
  const auto cond = [&](double t) {
    const Vec2 v = C(t) - P, d = D(t);
    return tangent ? geom::cross(v, d) : geom::dot(v, d);
  };
  std::array<double, 513> ts{}, vs{};
  double m = 0;
  const std::vector<CurveSample> samples = curve_samples(C, D, t0, t1, 0, 512, P);
  for (std::size_t i = 0; i <= 512; ++i) {
    const CurveSample& at = samples[i];
    ts[i] = t0 + (t1 - t0) * static_cast<double>(i) / 512;
    vs[i] = tangent ? geom::cross(at.point, at.second) : geom::dot(at.point, at.second);
    // The largest product of the two lengths sets the scale for judging what counts as zero, so
    // the test works for tiny and huge drawings alike. Non-finite samples must not enter it.
    const double mag = geom::length(at.point) * geom::length(at.second);
    if (std::isfinite(mag)) m = std::max(m, mag);
  }
  if (!(m > 0) || !std::isfinite(m)) return out;
  bool any = false;
  // If all samples are zero at this scale, the condition holds along the whole curve, as for the
  // perpendiculars from the centre of an ellipse with ratio 1. There is no distinct point to
  // offer, so none is returned.
  for (double v : vs) any = any || std::fabs(v) > m * 1e-12;
  if (!any) return out;
  for (int i = 0; i < 512 && out.size() < 16; ++i) {
    if (!std::isfinite(vs[i]) || !std::isfinite(vs[i + 1])) continue;
    if (!(vs[i] == 0 || (vs[i] < 0) != (vs[i + 1] < 0))) continue;
    double lo = ts[i], hi = ts[i + 1], flo = vs[i];
    for (int k = 0; k < 60; ++k) {
      const double mid = (lo + hi) / 2, fm = cond(mid);
      if (fm == 0) { lo = hi = mid; break; }
      // Keeps the half in which the sign still changes; flo has to follow lo for the next
      // comparison to be right.
      if ((fm < 0) == (flo < 0)) lo = mid, flo = fm; else hi = mid;
    }
    const double t = (lo + hi) / 2;
    const Vec2 c = C(t), d = D(t), v = c - P;
    const double cv = tangent ? geom::cross(v, d) : geom::dot(v, d);
    // A sign change alone does not prove a root: at a corner of a spline the derivative jumps and
    // the sign flips without passing zero. The residual must therefore be tiny relative to both
    // lengths. A curve point that coincides with P is dropped too, since it gives no direction.
    if (!geom::is_finite(c) || !(geom::length(v) > 1e-12) || !(geom::length(d) > 0) ||
        !(std::fabs(cv) <= geom::length(v) * 1e-6 * geom::length(d)))
      continue;
    bool dup = false;
    // Neighbouring intervals, or the two ends of a closed curve, can yield the same point. The
    // tolerance grows with the distance from P.
    for (Vec2 q : out) dup = dup || geom::length(q - c) <= (geom::length(v) + 1) * 1e-9;
    if (!dup) out.push_back(c);
  }
  return out;
}

// Tests the angle alone, not the distance from the centre, so p must already lie on the circle.
// Lines and full circles accept all points.
bool point_on_arc_sweep(const DeferredGeom& g, Vec2 p) {
  const auto* a = std::get_if<DeferredArc>(&g);
  if (!a) return true;
  if (std::fabs(a->end - a->start) < 1e-12) return true;
  // The sweep runs counterclockwise from start to end, measured from the start so that crossing
  // zero needs no special case. From 350° to 10° the sweep is 20°: a point at 0° is 10° in and
  // passes, one at 180° is 190° in and fails.
  const double s = geom::normalize_angle(a->end - a->start);
  const double r = geom::normalize_angle(std::atan2(p.y - a->center.y, p.x - a->center.x) - geom::normalize_angle(a->start));
  // The last term accepts a point that rounding put just before the start, whose angle has wrapped
  // to almost a full turn.
  return r <= (s <= 1e-14 ? geom::kTau : s) + 1e-12 || geom::kTau - r < 1e-12;
}

// Feet of the perpendiculars from p: one for a line, up to two for a circle or arc. The reference
// matters only when p is at the centre.
std::vector<Vec2> perpendicular_feet(const DeferredGeom& g, Vec2 p, Vec2 reference) {
  std::vector<Vec2> out;
  if (const auto* l = std::get_if<DeferredLine>(&g)) {
    const Vec2 d = l->b - l->a;
    // A line shorter than 1e-9 has no usable direction. The negated comparison also rejects NaN
    // lengths.
    if (!(geom::length(d) >= 1e-9) || !geom::is_finite(d)) return out;
    out.push_back(closest_point_on_line(l->a, l->b, p));
    return out;
  }
  const geom::CircleGeom c = circle_of(g);
  const Vec2 v = p - c.center;
  const double len = geom::length(v);
  if (len > 1e-9) {
    // The line through p and the centre cuts the circle at right angles on the near and the far
    // side. On an arc either may fall outside the sweep, so an arc can have two, one or no feet.
    for (Vec2 q : {c.center + v * (c.radius / len), c.center - v * (c.radius / len)})
      if (point_on_arc_sweep(g, q)) out.push_back(q);
  } else {
    // From the centre any radius is perpendicular, so the one towards the reference is chosen. If
    // the reference is at the centre as well, angle zero is used.
    const Vec2 r = reference - c.center;
    const double rl = geom::length(r);
    out.push_back(rl > 1e-9 ? c.center + r * (std::fabs(c.radius) / rl) : c.center + Vec2{std::fabs(c.radius), 0});
  }
  return out;
}

// Tries sources in a fixed order and returns at the first hit: ranked point and edge candidates,
// then deferred ends, then nearest points. An empty optional means that no geometry could be
// gathered for the space; a miss still returns the gathered curves.
std::optional<SpaceSnap> snap_in_space(const doc::Drawing& d, SpaceRef space, const CachedSpatialIndex* index, double x,
                                       double y, double aperture, std::uint32_t modes, std::optional<Vec2> last,
                                       bool deferred_allowed, const std::vector<std::string>& excluded,
                                       const std::optional<geom::Extents>& clip) {
  std::optional<SnapGeometry> g = gather_snap_geometry(d, space, index, x, y, aperture, modes, excluded);
  if (!g) return std::nullopt;
  const Vec2 cursor{x, y};
  std::vector<SnapCandidate> cands = g->candidates;
  const std::vector<Curve>& curves = g->curves;
  if (modes & (kOsnapIntersection | kOsnapApparent)) {
    std::optional<geom::Extents> rect;
    if (aperture > 0 && std::isfinite(aperture) && geom::is_finite(cursor)) {
      // The rectangle is slightly larger than the aperture so that a crossing right at its edge is
      // not lost to rounding. Without a usable aperture or cursor there is no rectangle, and no
      // segments are filtered out.
      const double r = aperture + 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y), aperture});
      rect = geom::Extents{{x - r, y - r}, {x + r, y + r}};
    }
    // The pair loops grow with the square of the count; 200 curves already make 19,900 pairs.
    // Later curves still take part in the other modes.
    const std::size_t n = std::min<std::size_t>(curves.size(), 200);
    std::vector<std::vector<geom::Segment>> segs(n);
    for (std::size_t i = 0; i < n; ++i) {
      // An apparent crossing lies on the extension of a segment, so a segment far from the cursor
      // may still produce one beneath it and must not be filtered out by its box.
      const bool keep_all = (modes & kOsnapApparent) && apparent_kind(curves[i]);
      for (const geom::Segment& s : curve_to_segments(curves[i]))
        if (keep_all || segment_touches_box(s, rect)) segs[i].push_back(full_turn_arc(s));
    }
    // With just the apparent mode on, real crossings are offered too, but under the apparent mode.
    const std::uint32_t real_mode = (modes & kOsnapIntersection) ? kOsnapIntersection : kOsnapApparent;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        const bool apparent = (modes & kOsnapApparent) && apparent_kind(curves[i]) && apparent_kind(curves[j]);
        for (const geom::Segment& a : segs[i])
          for (const geom::Segment& b : segs[j]) {
            for (Vec2 p : geom::segment_intersections(a, b, false))
              if (geom::length(p - cursor) <= aperture) cands.push_back({real_mode, p});
            if (apparent)
              for (Vec2 p : geom::segment_intersections(a, b, true))
                if (geom::is_finite(p) && geom::length(p - cursor) <= aperture) cands.push_back({kOsnapApparent, p});
          }
      }
  }
  // Runs before the ranking because its points compete there with the gathered ones.
  if (last && (modes & (kOsnapPerpendicular | kOsnapTangent)))
    for (const Curve& c : curves) perp_tangent(c, *last, modes, cands);

  // Scoring: point candidates first, then those offered from an edge. A perpendicular
  // foot is a point candidate: it counts only within the aperture of the cursor.
  std::optional<SnapChoice> win = nearest_snap_candidate(cands, cursor, aperture, cursor, clip, aperture, std::nullopt);
  // The winner so far is passed in, so the edge candidates are weighed against it instead of
  // starting afresh.
  win = nearest_snap_candidate(g->edge_candidates, aperture, clip, aperture, win);
  SpaceSnap out;
  out.curves = curves;
  if (win) {
    out.result = {SnapWhere::Here, std::nullopt, 0, snap_label(win->mode), win->point, win->mode};
    // Candidates made in this function, such as intersections, have no source entity and leave the
    // height at its default.
    if (win->source)
      out.result.z = entity_z_at(*win->source, win->point.x, win->point.y);
    return out;
  }
  // With no last point a tangent or perpendicular cannot be computed yet, so the curve itself is
  // stored and resolved once the other end is known. This is reached only when no ranked candidate
  // won.
  if (deferred_allowed && !last && !curves.empty() && (modes & (kOsnapTangent | kOsnapPerpendicular))) {
    double bd = kInf;
    for (const Curve& c : curves) {
      std::optional<DeferredGeom> dg;
      std::uint32_t mode = 0;
      Vec2 q;
      if (const auto* s = std::get_if<geom::Segment>(&c)) {
        if (const auto* a = std::get_if<geom::ArcSegment>(s)) {
          // With both modes on, tangent takes precedence on arcs and circles. Lines can be
          // deferred as perpendicular only, and ellipses and splines are not deferred.
          mode = (modes & kOsnapTangent) ? kOsnapTangent : kOsnapPerpendicular;
          dg = arc_deferred(a->arc), q = geom::arc_closest_point(a->arc, cursor);
        } else if (modes & kOsnapPerpendicular) {
          const auto& l = std::get<geom::LineGeom>(*s);
          mode = kOsnapPerpendicular, dg = DeferredLine{l.start, l.end}, q = geom::line_closest_point(l, cursor);
        }
      } else if (const auto* ci = std::get_if<geom::CircleGeom>(&c)) {
        mode = (modes & kOsnapTangent) ? kOsnapTangent : kOsnapPerpendicular;
        dg = DeferredCircle{ci->center, ci->radius}, q = geom::circle_closest_point(*ci, cursor);
      } else if (const auto* il = std::get_if<InfiniteLine>(&c); il && (modes & kOsnapPerpendicular)) {
        mode = kOsnapPerpendicular, dg = DeferredLine{il->base, il->base + il->direction};
        q = closest_point_on_line(il->base, il->base + il->direction, cursor);
      }
      if (!dg || !geom::is_finite(q) || !in_clip(q, clip)) continue;
      const double dist = geom::length(q - cursor);
      // The strict comparison keeps the earlier curve when two are equally near.
      if (dist <= aperture && dist < bd) {
        bd = dist;
        out.result = {SnapWhere::Here, dg, mode,
                      mode == kOsnapTangent ? "Deferred Tangent" : "Deferred Perpendicular", q, mode};
      }
    }
    if (out.result.where == SnapWhere::Here) return out;
  }
  // Nearest comes last because a curve point is at least as close to the cursor as an endpoint on
  // that curve and would otherwise win. With aperture 5, a ranked endpoint 4 away beats a curve
  // point 0.5 away.
  if (modes & kOsnapNearest) {
    double bd = kInf;
    std::optional<Vec2> near;
    for (const Curve& c : curves) {
      std::vector<Vec2> pts;
      for (const geom::Segment& s : curve_to_segments(c)) pts.push_back(nearest_on_segment(full_turn_arc(s), cursor));
      // Circles also get their exact radial projection next to the points from their segments.
      if (const auto* ci = std::get_if<geom::CircleGeom>(&c)) {
        const Vec2 v = cursor - ci->center;
        const double len = geom::length(v);
        pts.push_back(len <= 1e-9 ? ci->center + Vec2{ci->radius, 0} : ci->center + v * (ci->radius / len));
      }
      for (Vec2 p : pts) {
        if (!geom::is_finite(p) || !in_clip(p, clip)) continue;
        const double dist = geom::length(p - cursor);
        if (dist <= aperture && dist < bd) bd = dist, near = p;
      }
    }
    if (near) {
      out.result = {SnapWhere::Here, std::nullopt, 0, "Nearest", *near, kOsnapNearest};
      return out;
    }
  }
  return out;
}

// Turns a snap result into a line end for resolve_deferred_line. The snapped point becomes the
// pick, which later chooses among several solutions. Ordinary snaps give nothing.
std::optional<DeferredSnap> deferred_end_of(const SnapResult& snap) {
  if (snap.where == SnapWhere::None || !snap.deferred) return std::nullopt;
  if (snap.deferred_mode != kOsnapTangent && snap.deferred_mode != kOsnapPerpendicular) return std::nullopt;
  return DeferredSnap{*snap.deferred, snap.deferred_mode, snap.point};
}

// The candidate lines between two deferred ends, for the combinations that have them;
// none when the combination (in this order) is not supported.
std::optional<std::vector<std::pair<Vec2, Vec2>>> deferred_pair_segments(const DeferredSnap& A, const DeferredSnap& B) {
  // An empty list and no list mean different things: empty says the combination is supported but
  // has no solution, while nullopt makes resolve_deferred_line try the ends in reverse.
  std::vector<std::pair<Vec2, Vec2>> out;
  const bool ar = is_round(A.geom), br = is_round(B.geom);
  const bool at = A.mode == kOsnapTangent, bt = B.mode == kOsnapTangent;
  if (!at && !bt && ar && br) {
    const geom::CircleGeom ca = circle_of(A.geom), cb = circle_of(B.geom);
    // A line perpendicular to both circles runs through both centres, which gives two ends on each
    // and four pairs. With centres (0,0) and (10,0) and radii 2 and 3, the ends lie at x = 2 or -2
    // and x = 13 or 7. Concentric circles fix no direction and yield no pairs.
    const Vec2 u = geom::unit_or_zero(cb.center - ca.center);
    if (u == Vec2{}) return out;
    for (double sa : {1.0, -1.0})
      for (double sb : {1.0, -1.0}) out.push_back({ca.center + u * (ca.radius * sa), cb.center + u * (cb.radius * sb)});
  } else if (!at && !bt && ar && !br) {
    const geom::CircleGeom ca = circle_of(A.geom);
    const auto& l = std::get<DeferredLine>(B.geom);
    const Vec2 f = closest_point_on_line(l.a, l.b, ca.center);
    Vec2 n = geom::unit_or_zero(f - ca.center);
    // When the line passes through the centre, the foot and the centre coincide and give no
    // direction, so the line's own normal is used.
    if (n == Vec2{}) {
      const Vec2 dir = geom::unit_or_zero(l.b - l.a);
      n = {-dir.y, dir.x};
    }
    out.push_back({ca.center + n * ca.radius, f});
    out.push_back({ca.center - n * ca.radius, f});
  } else if (!at && !bt && !ar && !br) {
    const auto& la = std::get<DeferredLine>(A.geom);
    const auto& lb = std::get<DeferredLine>(B.geom);
    // Two lines share a perpendicular only if they are parallel; the cross product of the unit
    // directions is the sine of their angle.
    if (std::fabs(geom::cross(geom::unit_or_zero(la.b - la.a), geom::unit_or_zero(lb.b - lb.a))) > 1e-9) return out;
    // Parallel lines have endlessly many common perpendiculars; the first pick settles which one.
    // For y = 0 and y = 5 with pick (3, 0.2) the result runs from (3,0) to (3,5).
    const Vec2 f = closest_point_on_line(la.a, la.b, A.pick);
    out.push_back({f, closest_point_on_line(lb.a, lb.b, f)});
  } else if (at && ar && !bt && br) {
    const geom::CircleGeom ca = circle_of(A.geom), cb = circle_of(B.geom);
    // A line perpendicular to circle B passes through its centre, so the tangents to A are drawn
    // from there. With A at (0,0), radius 3, and B at (5,0), radius 1, one tangent point is (1.8,
    // 2.4) and the end on B is (4.2, 0.6).
    for (Vec2 t : geom::circle_tangent_points(ca, cb.center)) {
      const Vec2 u = geom::unit_or_zero(t - cb.center);
      out.push_back({t, cb.center + u * cb.radius});
    }
  } else if (at && ar && bt && br) {
    for (auto& pr : geom::circle_common_tangents(circle_of(A.geom), circle_of(B.geom))) out.push_back(pr);
  } else if (at && ar && !br) {
    const geom::CircleGeom ca = circle_of(A.geom);
    const auto& l = std::get<DeferredLine>(B.geom);
    const Vec2 dir = geom::unit_or_zero(l.b - l.a);
    for (double s : {1.0, -1.0}) {
      // A tangent perpendicular to the line touches where the radius is parallel to the line. For
      // the x axis and a circle at (0,5) with radius 2, the pairs are (2,5) to (2,0) and (-2,5) to
      // (-2,0).
      const Vec2 p = ca.center + dir * (ca.radius * s);
      out.push_back({p, closest_point_on_line(l.a, l.b, p)});
    }
  } else {
    return std::nullopt;
  }
  // The cases above work on full circles; this drops pairs with an end outside an arc's sweep.
  std::erase_if(out, [&](const auto& pr) {
    return (is_round(A.geom) && !point_on_arc_sweep(A.geom, pr.first)) || (is_round(B.geom) && !point_on_arc_sweep(B.geom, pr.second));
  });
  return out;
}

// The result keeps the order of the arguments: first lies on a, second on b.
std::optional<std::pair<Vec2, Vec2>> resolve_deferred_line(const LineEnd& a, const LineEnd& b) {
  const auto* pa = std::get_if<Vec2>(&a);
  const auto* pb = std::get_if<Vec2>(&b);
  if (pa && pb) {
    if (geom::is_finite(*pa) && geom::is_finite(*pb)) return std::pair{*pa, *pb};
    return std::nullopt;
  }
  if (pa) {
    // Recurses once at most, since the swapped call has its deferred end first. The pair is turned
    // back afterwards.
    auto r = resolve_deferred_line(b, a);
    if (!r) return std::nullopt;
    return std::pair{r->second, r->first};
  }
  const DeferredSnap& da = std::get<DeferredSnap>(a);
  if (pb) {
    if (!geom::is_finite(*pb)) return std::nullopt;
    std::vector<Vec2> feet;
    // The pick serves as reference in case the fixed point is the circle's centre.
    if (da.mode == kOsnapPerpendicular) feet = perpendicular_feet(da.geom, *pb, da.pick);
    else if (is_round(da.geom))
      for (Vec2 q : geom::circle_tangent_points(circle_of(da.geom), *pb))
        if (point_on_arc_sweep(da.geom, q)) feet.push_back(q);
    const std::optional<Vec2> best = nearest_tangent_point(feet, *pb, da.pick, std::nullopt);
    if (!best) return std::nullopt;
    return std::pair{*best, *pb};
  }
  // Both ends deferred: the candidate pairs of the supported combinations.
  const DeferredSnap& db = std::get<DeferredSnap>(b);
  std::optional<std::vector<std::pair<Vec2, Vec2>>> pairs = deferred_pair_segments(da, db);
  if (!pairs) {
    pairs = deferred_pair_segments(db, da);
    if (!pairs) return std::nullopt;
    // The pairs were built with the ends reversed; they must be swapped back before the picks are
    // compared with them.
    for (auto& pr : *pairs) std::swap(pr.first, pr.second);
  }
  return nearest_tangent_pair(*pairs, da.pick, db.pick);
}

// Finds where a line of the given direction touches the circle or arc, taking the touch point
// nearest the reference. Lines give none, and so does an arc whose sweep contains neither point.
std::optional<Vec2> tangent_point_for_direction(const DeferredGeom& g, double angle, Vec2 reference) {
  if (!is_round(g)) return std::nullopt;
  const geom::CircleGeom c = circle_of(g);
  // The radius to a touch point is at right angles to the direction. For angle 0, centre (0,0) and
  // radius 5 the points are (0,5) and (0,-5); a reference at (1,-4) selects the second.
  const Vec2 n{std::cos(angle + geom::kPi / 2), std::sin(angle + geom::kPi / 2)};
  std::optional<Vec2> best;
  for (Vec2 p : {c.center + n * c.radius, c.center - n * c.radius}) {
    if (!point_on_arc_sweep(g, p)) continue;
    if (!best || geom::length(p - reference) < geom::length(*best - reference)) best = p;
  }
  return best;
}

}  // namespace quodra::engine
