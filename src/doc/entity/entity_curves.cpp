// Entity curves kind by kind, and the helix fit.
#include "doc/entity/entity_curves.h"

#include <algorithm>
#include <cmath>

#include "doc/entity/geometry_steps.h"
#include "doc/entity/mline_geometry.h"
#include "doc/entity/region_measures.h"
#include "geom/bulge.h"
#include "geom/spline_fit.h"

namespace quodra::doc {

namespace {

using geom::LineGeom;
using geom::Segment;

// Equal ends are not filtered out here: they give a zero-length segment, so a caller that wants
// none tests for it before the call.
void add_line(std::vector<CurveGeom>& out, Vec2 a, Vec2 b) { out.emplace_back(Segment{LineGeom{a, b}}); }

// Testing i + 1 against the size keeps an empty list out of the loop; size() - 1 would wrap
// around, being unsigned. One point gives no line.
void add_chain(std::vector<CurveGeom>& out, const std::vector<Vec3>& pts) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) add_line(out, pts[i].xy(), pts[i + 1].xy());
}

void add_polyline(std::vector<CurveGeom>& out, const std::vector<PolyVertex>& v, bool closed) {
  for (const Segment& s : geom::polyline_segments(geom::BulgePolyline{v, closed})) out.emplace_back(s);
}

// Loops are closed whatever their own flags say, so the last vertex of each is joined back to its
// first.
void add_loops(std::vector<CurveGeom>& out, const std::vector<HatchLoop>& loops) {
  for (const HatchLoop& l : loops) add_polyline(out, l.vertices, true);
}

// The planar direction made unit, or (0, 0) when it is too short to have one.
Vec2 plan_direction(const Vec3& d) {
  // Only x and y count towards the length, so (3, 4, 9) has length 5 and gives (0.6, 0.8). A NaN
  // length fails the comparison and ends as (0, 0) too.
  const double len = std::hypot(d.x, d.y);
  return len > 1e-9 ? Vec2{d.x / len, d.y / len} : Vec2{};
}

// Low and high corners of a centred box; std::fmin/fmax take the other operand when one
// is NaN, so a NaN half-size keeps the centre.
void viewport_outline(std::vector<CurveGeom>& out, const Viewport& v) {
  const Vec2 c = v.center.xy(), half = Vec2{v.width, v.height} * 0.5;
  const Vec2 a = c - half, b = c + half;
  // A negative width or height swaps a and b on that axis, and min and max put them back in order:
  // centre 10 with width -4 gives a = 12, b = 8, hence lo = 8, hi = 12. The ring below therefore
  // runs counter-clockwise from the lower left.
  const Vec2 lo{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, hi{std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
  const Vec2 ring[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) add_line(out, ring[i], ring[(i + 1) % 4]);
}

void wipeout_outline(std::vector<CurveGeom>& out, const std::vector<Vec2>& b) {
  // Besides dropping a lone point, this guards back() and front() below, which are undefined on an
  // empty list.
  if (b.size() < 2) return;
  for (std::size_t i = 0; i + 1 < b.size(); ++i) add_line(out, b[i], b[i + 1]);
  // A boundary may or may not repeat its first point at the end; closing it only when it does not
  // avoids a zero-length last line.
  if (!(b.back() == b.front())) add_line(out, b.back(), b.front());
}

// Points on the helix in plan, with the fraction of the way up of each.
std::vector<Vec2> helix_points(const Helix& h) {
  // Stays 8 for turns that are not finite: the loop remains bounded and no such value is cast to
  // an integer. The angles then come out as NaN, which fit_helix detects.
  std::size_t n = 8;
  // The sweep takes the clamped turns too: a helix of no turns would put every point in
  // one place and fit a spline with fewer control points than its knots call for.
  double turns = h.turns;
  if (std::isfinite(h.turns)) {
    turns = std::clamp(h.turns, 0.001, 500.0);
    // Rounds up to whole steps: 2.3 turns give 18.4, so 19 steps and 20 points. A tenth of a turn
    // gives 1, raised to 4 steps and 5 points.
    n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(8.0 * turns)), 4);
  }
  // Direction comes from ccw alone, since clamping has already turned negative turns into 0.001.
  const double sweep = turns * geom::kTau * (h.ccw ? 1.0 : -1.0);
  std::vector<Vec2> pts;
  pts.reserve(n + 1);
  // The end is included, so n steps give n + 1 points and u reaches exactly 1; n is at least 4 and
  // never divides by zero.
  for (std::size_t i = 0; i <= n; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n);
    const double angle = h.start_angle + u * sweep;
    const double r = h.base_radius + u * (h.top_radius - h.base_radius);
    pts.push_back(h.center.xy() + Vec2{std::cos(angle), std::sin(angle)} * r);
  }
  return pts;
}

}  // namespace

FittedHelix fit_helix(const Helix& h) {
  FittedHelix out;
  const std::vector<Vec2> pts = helix_points(h);
  // One bad point is enough to give up, before the fit has to solve with it.
  if (!std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return geom::is_finite(p); })) {
    out.spline.degree = 3;
    return out;
  }
  // The points lie at equal fractions of the way up, so uniform knot spacing makes the spline
  // parameter advance in step with the height. The height calculation below relies on that.
  out.spline = geom::spline_through_points(pts, false, geom::FitOptions{geom::KnotSpacing::Uniform, {}, {}, 0.0});
  const std::vector<double>& k = out.spline.knots;
  const std::size_t p = std::max<std::uint64_t>(out.spline.degree, 1);
  const std::size_t count = out.spline.control.size();
  // A B-spline of degree p with count control points is defined from knot p to knot count. The
  // fallbacks 0 and 1 keep the indexing in bounds if the knot list is shorter.
  const double t0 = p < k.size() ? k[p] : 0.0;
  const double t1 = count < k.size() ? k[count] : 1.0;
  // Replaces a collapsed domain by 1, so that the span is never zero or negative.
  const double span = t1 - t0 > 1e-12 ? t1 - t0 : 1.0;
  out.heights = spline_control_values(k, p, t0, span, t1, h.center.z, h.height, 0, count);
  return out;
}

Spline helix_spline(const Helix& helix) { return fit_helix(helix).spline; }

std::vector<geom::Segment> region_boundary_segments(const Region& region) {
  std::vector<geom::Segment> out;
  for (const auto& loop : region.loops) {
    std::vector<geom::Segment> segments = geom::polyline_segments({loop.vertices, true});
    out.insert(out.end(), segments.begin(), segments.end());
  }
  return out;
}

Helix clamp_helix(const Helix& h) {
  // Starting from a copy carries over ccw, constrain and file_form, which need no clamping.
  Helix c = h;
  auto finite_or = [](double v, double d) { return std::isfinite(v) ? v : d; };
  c.center = {finite_or(h.center.x, 0), finite_or(h.center.y, 0), finite_or(h.center.z, 0)};
  c.base_radius = std::isfinite(h.base_radius) ? std::min(std::fabs(h.base_radius), 1e12) : 1.0;
  // Falls back on the base radius already clamped above, so the order of these two lines matters:
  // a base of -2 with a NaN top gives 2 for both.
  c.top_radius = std::isfinite(h.top_radius) ? std::min(std::fabs(h.top_radius), 1e12) : c.base_radius;
  // The sign is kept, because a helix may run downwards.
  c.height = std::isfinite(h.height) ? std::clamp(h.height, -1e12, 1e12) : 0.0;
  c.turns = std::isfinite(h.turns) ? std::clamp(h.turns, 0.001, 500.0) : 3.0;
  c.start_angle = finite_or(h.start_angle, 0.0);
  return c;
}

std::vector<Face3d> polyface_faces(const Polyline3d& mesh) {
  std::vector<Face3d> out;
  for (const MeshFace& face : mesh.faces) {
    Face3d f;
    std::size_t n = 0;
    bool valid = true;
    for (std::int32_t index : face) {
      if (index == 0) continue;
      // Widened before negating, as the lowest 32-bit value has no positive counterpart in 32
      // bits.
      const std::int64_t at = index < 0 ? -std::int64_t(index) : index;
      if (std::uint64_t(at) > mesh.points.size()) {
        valid = false;
        break;
      }
      // Bit n belongs to the corner's place among those kept, not to its slot in the face: {1, 0,
      // -2, 3} sets bit 1, because the zero is skipped.
      if (index < 0) f.hidden_edges |= std::uint8_t(1u << n);
      f.corners[n++] = mesh.points[std::size_t(at - 1)];
    }
    if (!valid || n < 3) continue;
    if (n == 3) {
      f.corners[3] = f.corners[2];
      // With the third corner repeated, edge 2 has no length and edge 3 is the one that returns to
      // the first corner, so the hidden flag must reach bit 3 as well. For {1, 2, -3, 0} the flags
      // go from 4 to 12; otherwise the closing edge would be drawn.
      if (f.hidden_edges & 4) f.hidden_edges |= 8;
    }
    out.push_back(f);
  }
  return out;
}

std::vector<CurveGeom> entity_curves(const EntityKind& kind) {
  std::vector<CurveGeom> out;
  kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, Line>) {
      add_line(out, r.a.xy(), r.b.xy());
    } else if constexpr (std::is_same_v<T, Point>) {
      out.emplace_back(geom::CurvePoint{r.p.xy()});
    } else if constexpr (std::is_same_v<T, Circle>) {
      out.emplace_back(geom::CircleGeom{r.center.xy(), std::fabs(r.radius)});
    } else if constexpr (std::is_same_v<T, Arc>) {
      out.emplace_back(Segment{geom::ArcSegment{
          geom::ArcGeom{r.center.xy(), std::fabs(r.radius), geom::normalize_angle(r.start), geom::normalize_angle(r.end)},
          true}});
    } else if constexpr (std::is_same_v<T, Ellipse>) {
      out.emplace_back(geom::EllipseGeom{r.center.xy(), r.major.xy(), r.ratio, r.start, r.end});
    } else if constexpr (std::is_same_v<T, LwPolyline>) {
      add_polyline(out, r.vertices, r.closed);
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      // The return below leaves only the lambda; it keeps the mesh's vertices from also being
      // chained as a polyline.
      if (r.polyface) {
        // The corner comparison drops the empty edge of a triangle. It includes z, so a vertical
        // edge still gives a line of no length in plan. An edge shared by two faces is added once
        // for each.
        for (const Face3d& f : polyface_faces(r))
          for (std::size_t i = 0; i < 4; ++i)
            if (!(f.hidden_edges & (1u << i)) && f.corners[i] != f.corners[(i + 1) % 4])
              add_line(out, f.corners[i].xy(), f.corners[(i + 1) % 4].xy());
        return;
      }
      add_chain(out, r.points);
      if (r.closed && !r.points.empty()) add_line(out, r.points.back().xy(), r.points.front().xy());
    } else if constexpr (std::is_same_v<T, Spline>) {
      out.emplace_back(r);
    } else if constexpr (std::is_same_v<T, Helix>) {
      out.emplace_back(helix_spline(r));
    } else if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, XLine>) {
      out.emplace_back(geom::InfiniteLine{r.base.xy(), plan_direction(r.dir), std::is_same_v<T, Ray>});
    } else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, MText> || std::is_same_v<T, Insert> ||
                         std::is_same_v<T, Image> || std::is_same_v<T, Table> || std::is_same_v<T, Tolerance>) {
      out.emplace_back(geom::CurvePoint{r.insert.xy()});
    } else if constexpr (std::is_same_v<T, AttDef>) {
      out.emplace_back(geom::CurvePoint{r.text.insert.xy()});
    } else if constexpr (std::is_same_v<T, Dimension>) {
      out.emplace_back(geom::CurvePoint{r.defpt.xy()});
    } else if constexpr (std::is_same_v<T, MLine>) {
      for (const Segment& s : mline_curves(r)) out.emplace_back(s);
    } else if constexpr (std::is_same_v<T, Leader>) {
      add_chain(out, r.vertices);
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (const std::vector<Vec3>& l : r.leaders) add_chain(out, l);
      if (r.block) out.emplace_back(geom::CurvePoint{r.block->insert.xy()});
    } else if constexpr (std::is_same_v<T, Hatch>) {
      add_loops(out, r.loops);
    } else if constexpr (std::is_same_v<T, Region>) {
      std::vector<CurveGeom> c = region_curves(r);
      out.insert(out.end(), std::make_move_iterator(c.begin()), std::make_move_iterator(c.end()));
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace>) {
      const auto& c = r.corners;
      // Corners 2 and 3 are stored crosswise, so going round the outline takes them in the order
      // 0, 1, 3, 2.
      out.emplace_back(geom::CurvePolyline{{c[0].xy(), c[1].xy(), c[3].xy(), c[2].xy()}});
    } else if constexpr (std::is_same_v<T, Face3d>) {
      // Hidden edges are not consulted here, unlike in the polyface branch.
      for (std::size_t i = 0; i < 4; ++i) add_line(out, r.corners[i].xy(), r.corners[(i + 1) % 4].xy());
    } else if constexpr (std::is_same_v<T, Viewport>) {
      viewport_outline(out, r);
    } else if constexpr (std::is_same_v<T, Wipeout>) {
      wipeout_outline(out, r.boundary);
    }
  });
  // Unknown has no branch and leaves the list empty. A new kind without a branch would do the same
  // without any compile error.
  return out;
}

}  // namespace quodra::doc
