// Entity curves kind by kind, curve pieces and affine maps of curves.
#include "engine/snap/curves.h"

#include <cmath>

#include "doc/drawing.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/curve_geometry.h"

namespace quodra::engine {

namespace {

using namespace quodra::doc;
using geom::Vec2;

// Snap curves live in the plane, so z is dropped here for all the kinds below.
Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

void add_polyline(std::vector<Curve>& out, const std::vector<geom::PolyVertex>& v, bool closed) {
  for (const geom::Segment& s : geom::polyline_segments(geom::BulgePolyline{v, closed})) out.emplace_back(s);
}

// `i + 1 < size` keeps an empty list from wrapping the unsigned count. Two points are not closed,
// since the closing line would only retrace the first one.
void add_lines(std::vector<Curve>& out, const std::vector<Vec2>& pts, bool closed) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.emplace_back(geom::Segment{geom::LineGeom{pts[i], pts[i + 1]}});
  if (closed && pts.size() > 2) out.emplace_back(geom::Segment{geom::LineGeom{pts.back(), pts.front()}});
}

template <class List>
std::vector<Vec2> xys(const List& l) {
  std::vector<Vec2> out;
  out.reserve(l.size());
  for (const auto& p : l) out.push_back(xy(p));
  return out;
}

}  // namespace

// The kind is chosen at compile time per record type; a type with no branch yields an empty list.
// Kinds made of several pieces append one curve per piece, in stored order.
std::vector<Curve> entity_curves(const Drawing&, const Entity& entity) {
  std::vector<Curve> out;
  entity.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, Line>) {
      out.emplace_back(geom::Segment{geom::LineGeom{xy(r.a), xy(r.b)}});
    } else if constexpr (std::is_same_v<T, Point>) {
      out.emplace_back(PointCurve{xy(r.p)});
    } else if constexpr (std::is_same_v<T, Circle>) {
      out.emplace_back(geom::CircleGeom{xy(r.center), r.radius});
    } else if constexpr (std::is_same_v<T, Arc>) {
      // Equal start and end angles stand for a full turn, which full_turn_arc and
      // transform_curve_affine look for.
      out.emplace_back(geom::Segment{geom::ArcSegment{
          geom::ArcGeom{xy(r.center), r.radius, geom::normalize_angle(r.start), geom::normalize_angle(r.end)}, true}});
    } else if constexpr (std::is_same_v<T, Ellipse>) {
      out.emplace_back(geom::EllipseGeom{xy(r.center), xy(r.major), r.ratio, r.start, r.end});
    } else if constexpr (std::is_same_v<T, LwPolyline>) {
      add_polyline(out, r.vertices, r.closed);
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      add_lines(out, xys(r.points), r.closed);
    } else if constexpr (std::is_same_v<T, Spline>) {
      out.emplace_back(r);
    } else if constexpr (std::is_same_v<T, Helix>) {
      // Only the base circle stands for the helix.
      out.emplace_back(geom::CircleGeom{xy(r.center), r.base_radius});
    } else if constexpr (std::is_same_v<T, Ray>) {
      // Keeps the rule of InfiniteLine: a direction of no length is stored as (0, 0), not as a NaN
      // from a division by zero.
      out.emplace_back(InfiniteLine{xy(r.base), geom::unit_or_zero(xy(r.dir)), true});
    } else if constexpr (std::is_same_v<T, XLine>) {
      out.emplace_back(InfiniteLine{xy(r.base), geom::unit_or_zero(xy(r.dir)), false});
    } else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, MText> || std::is_same_v<T, Insert> ||
                         std::is_same_v<T, Image> || std::is_same_v<T, Table> || std::is_same_v<T, Tolerance>) {
      out.emplace_back(PointCurve{xy(r.insert)});
    } else if constexpr (std::is_same_v<T, AttDef>) {
      out.emplace_back(PointCurve{xy(r.text.insert)});
    } else if constexpr (std::is_same_v<T, Dimension>) {
      out.emplace_back(PointCurve{xy(r.text_mid)});
    } else if constexpr (std::is_same_v<T, MLine>) {
      std::vector<Vec2> pts;
      for (const MLineVertex& v : r.vertices) pts.push_back(xy(v.p));
      add_lines(out, pts, r.closed);
    } else if constexpr (std::is_same_v<T, Leader>) {
      add_lines(out, xys(r.vertices), false);
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (const auto& l : r.leaders) {
        std::vector<Vec2> pts = xys(l);
        // The landing point ends each leader, unless the leader already stops exactly there, which
        // would add a line of no length. A leader without points gets no landing line.
        if (!pts.empty() && !(pts.back() == xy(r.landing))) pts.push_back(xy(r.landing));
        add_lines(out, pts, false);
      }
    } else if constexpr (std::is_same_v<T, Hatch> || std::is_same_v<T, Region>) {
      // Loops count as closed whatever their data say, as they bound an area.
      for (const HatchLoop& l : r.loops) add_polyline(out, l.vertices, true);
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace>) {
      // Stored corner order 0, 1, 3, 2 runs around the outline.
      out.emplace_back(PolygonCurve{{xy(r.corners[0]), xy(r.corners[1]), xy(r.corners[3]), xy(r.corners[2])}});
    } else if constexpr (std::is_same_v<T, Face3d>) {
      add_lines(out, xys(r.corners), true);
    } else if constexpr (std::is_same_v<T, Viewport>) {
      const Vec2 c = xy(r.center);
      const double w = r.width / 2, h = r.height / 2;
      // Corners run counter-clockwise from the lower left: centre (5, 5), width 4 and height 2
      // give (3, 4), (7, 4), (7, 6), (3, 6).
      add_lines(out, {{c.x - w, c.y - h}, {c.x + w, c.y - h}, {c.x + w, c.y + h}, {c.x - w, c.y + h}}, true);
    } else if constexpr (std::is_same_v<T, Wipeout>) {
      add_lines(out, r.boundary, true);
    }
  });
  return out;
}

// A PointCurve matches no branch and gives no pieces, so callers must handle points themselves.
// The helper `lines` joins neighbours only and leaves an outline open.
std::vector<geom::Segment> curve_to_segments(const Curve& curve) {
  std::vector<geom::Segment> out;
  const auto lines = [&](const std::vector<Vec2>& pts) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.emplace_back(geom::LineGeom{pts[i], pts[i + 1]});
  };
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          out.push_back(c);
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          // Equal angles mark the full turn; pass the piece through full_turn_arc where a real
          // sweep is needed. The radius loses its sign here.
          out.emplace_back(geom::ArcSegment{geom::ArcGeom{c.center, std::fabs(c.radius), 0.0, 0.0}, true});
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          // The second argument grows with the ellipse, 0.05 for a major semi-axis of 50, while
          // the spline below uses a fixed 0.001.
          lines(geom::ellipse_points(c, geom::length(c.major_axis) * 0.001));
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          lines(geom::spline_to_points(c, 0.001));
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // With a unit `dir` the piece is 2e7 long; with (0, 0) it shrinks to the base point.
          out.emplace_back(geom::LineGeom{c.base - c.dir * 1e7, c.base + c.dir * 1e7});
        } else if constexpr (std::is_same_v<T, PolygonCurve>) {
          lines(c.points);
          // Adds the closing side that `lines` leaves out; the check keeps back() and front() off
          // an empty list.
          if (!c.points.empty()) out.emplace_back(geom::LineGeom{c.points.back(), c.points.front()});
        }
      },
      curve);
  return out;
}

// The end is 2π − 1e-12 rather than 2π, so that reducing it modulo 2π does not turn it into 0 and
// lose the sweep. The arc then starts at angle 0 whatever its old start was; its direction flag is
// kept.
geom::Segment full_turn_arc(const geom::Segment& s) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&s); a && std::fabs(a->arc.end_angle - a->arc.start_angle) < 1e-15)
    return geom::ArcSegment{geom::ArcGeom{a->arc.center, a->arc.radius, 0.0, 6.283185307178586}, a->ccw};
  return s;
}

// The mapped semi-axes u and v are in general no longer perpendicular. Turning the pair by `th`
// gives the true axes a1 and a2, and the point at old parameter t lies at t − th in the new frame.
// The range is shifted by that amount, and reversed when the map mirrors.
geom::EllipseGeom transform_ellipse_affine(const geom::EllipseGeom& e, const geom::Affine2& t) {
  const Vec2 u = t.apply_vector(e.major_axis);
  const Vec2 v = t.apply_vector(Vec2{-e.major_axis.y, e.major_axis.x} * e.ratio);
  // This angle maximises |cos t·u + sin t·v|, so a1 is the longer axis up to rounding. Example:
  // the unit circle sheared to u = (1, 0), v = (1, 1) gives atan2(2, −1) / 2 ≈ 1.017, axes of
  // about 1.618 and 0.618, and a ratio of about 0.382.
  const double th = 0.5 * std::atan2(2 * geom::dot(u, v), geom::dot(u, u) - geom::dot(v, v));
  const Vec2 a1 = u * std::cos(th) + v * std::sin(th), a2 = u * -std::sin(th) + v * std::cos(th);
  geom::EllipseGeom out;
  out.center = t.apply(e.center);
  out.major_axis = a1;
  const double l1 = geom::length(a1);
  // A map that collapses the ellipse to a point gets ratio 1 instead of 0 / 0.
  out.ratio = l1 > 0 ? std::min(geom::length(a2) / l1, 1.0) : 1.0;
  const double s = geom::normalize_angle(e.end_param - e.start_param);
  const double raw = e.end_param - e.start_param;
  // Equal parameters and a span of 2π or more both mean the whole ellipse. They get a plain 0 to
  // 2π, since shifting and normalising the ends would leave a range of no sweep or only the excess
  // over a turn.
  if (s <= 1e-14 || raw >= geom::kTau || std::fabs(raw - geom::kTau) < 1e-9) {
    out.start_param = 0, out.end_param = geom::kTau;
  } else if (geom::cross(a1, a2) >= 0) {
    out.start_param = geom::normalize_angle(e.start_param - th), out.end_param = geom::normalize_angle(e.end_param - th);
  } else {
    // The minor axis is by definition the major one turned counter-clockwise, so a mirrored frame
    // negates the parameter. The ends trade places to keep the range ascending: 0.5 to 1 with th =
    // 0 becomes −1 to −0.5, normalised to about 5.283 to 5.783.
    out.start_param = geom::normalize_angle(th - e.end_param), out.end_param = geom::normalize_angle(th - e.start_param);
  }
  // When the second axis came out longer, the roles swap: turn the frame by 90 degrees.
  if (geom::length(a2) > l1 && l1 > 0) {
    // The sign picks the vector 90 degrees counter-clockwise from a1, which is why taking π/2 off
    // both parameters below names the same points.
    out.major_axis = geom::cross(a1, a2) >= 0 ? a2 : -a2;
    out.ratio = l1 / geom::length(a2);
    // A whole ellipse keeps 0 to 2π; shifting it would make both ends equal.
    if (!(out.start_param == 0 && out.end_param == geom::kTau)) {
      out.start_param = geom::normalize_angle(out.start_param - geom::kPi / 2);
      out.end_param = geom::normalize_angle(out.end_param - geom::kPi / 2);
    }
  }
  return out;
}

// The images of the unit axes decide the route: equally long and perpendicular means a similarity,
// under which circles stay circles. Otherwise circles and arcs go through
// transform_ellipse_affine: radius 3 under a scale of (2, 1) becomes a major semi-axis of 6 with
// ratio 0.5.
Curve transform_curve_affine(const Curve& c, const geom::Affine2& t) {
  const double sx = geom::length(t.apply_vector({1, 0})), sy = geom::length(t.apply_vector({0, 1}));
  const bool uniform = std::fabs(sx - sy) <= 1e-12 * std::max(sx, sy) &&
                       std::fabs(geom::dot(t.apply_vector({1, 0}), t.apply_vector({0, 1}))) <= 1e-12 * sx * sy;
  const bool mirrored = t.det() < 0;
  return std::visit(
      [&](const auto& g) -> Curve {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          if (const auto* l = std::get_if<geom::LineGeom>(&g))
            return geom::Segment{geom::LineGeom{t.apply(l->start), t.apply(l->end)}};
          const auto& a = std::get<geom::ArcSegment>(g);
          if (uniform) {
            // The ends are mapped at distance 1 from the centre, as only their directions count;
            // this also works for an arc of radius 0.
            const Vec2 s = t.apply(a.arc.center + Vec2{std::cos(a.arc.start_angle), std::sin(a.arc.start_angle)});
            const Vec2 e = t.apply(a.arc.center + Vec2{std::cos(a.arc.end_angle), std::sin(a.arc.end_angle)});
            const Vec2 c2 = t.apply(a.arc.center);
            double sa = geom::normalize_angle(std::atan2(s.y - c2.y, s.x - c2.x));
            double ea = geom::normalize_angle(std::atan2(e.y - c2.y, e.x - c2.x));
            const bool full = std::fabs(a.arc.end_angle - a.arc.start_angle) < 1e-15;
            // Forces exact equality so that the full-turn test still recognises the arc after
            // rounding.
            if (full) ea = sa;
            // A mirror reverses the sense of angles, so the ends swap and the direction flag
            // flips. Mirrored at the y axis, 0 to π/2 has its ends at π and π/2 and is stored as
            // π/2 to π.
            if (mirrored) std::swap(sa, ea);
            return geom::Segment{geom::ArcSegment{geom::ArcGeom{c2, a.arc.radius * sx, sa, ea}, mirrored ? !a.ccw : a.ccw}};
          }
          // With the major axis along x and ratio 1, the ellipse parameter equals the arc angle,
          // so the angles pass over unchanged.
          return transform_ellipse_affine(
              geom::EllipseGeom{a.arc.center, {a.arc.radius, 0}, 1.0, a.arc.start_angle, a.arc.end_angle}, t);
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          if (uniform) return geom::CircleGeom{t.apply(g.center), g.radius * sx};
          return transform_ellipse_affine(geom::EllipseGeom{g.center, {g.radius, 0}, 1.0, 0, geom::kTau}, t);
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          return transform_ellipse_affine(g, t);
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          // transform_spline works in place, so it gets a copy.
          geom::Spline s = g;
          geom::transform_spline(s, t);
          return s;
        } else if constexpr (std::is_same_v<T, PointCurve>) {
          return PointCurve{t.apply(g.p)};
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // The map may stretch the direction, so it is made unit again, or (0, 0) if the map
          // flattens it.
          return InfiniteLine{t.apply(g.base), geom::unit_or_zero(t.apply_vector(g.dir)), g.one_sided};
        } else {
          PolygonCurve p;
          for (Vec2 q : g.points) p.points.push_back(t.apply(q));
          return p;
        }
      },
      c);
}

}  // namespace quodra::engine
