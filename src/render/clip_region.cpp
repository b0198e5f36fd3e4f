// Clip outlines of boundary objects, and cutting strokes and fills to a polygon: edges
// banded by height for inside tests and crossings, the polygon's own triangles for
// cutting fills (each a convex clip).
#include "render/clip_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/spline_sampling.h"
#include "render/tessellate.h"

namespace quodra::render {

namespace {

// Turns boundary objects into rings and cuts strokes and fills to them. A boundary curve is
// flattened first and then cleaned, and new_clip_region cleans its input again, so the region's
// other data is always built from a usable ring. That data is the bounds, the edges filed by
// height band and the ring's own triangles. Strokes are split at their crossings and each part is
// kept or dropped by an inside test at its middle. Fills are cut against the region's triangles
// one by one. The bounds and band height must be set before a band is looked up, since band_index
// reads both.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr std::size_t kMaxRingVertices = 1000000;
constexpr std::size_t kMaxSplineControl = 100000;
constexpr std::uint64_t kMaxSplineDegree = 64;
constexpr std::size_t kMaxRegionClipPoints = 6000000;

// max − min, the largest finite real when the difference overflows.
double side_length(double min, double max) {
  // Extents from -1e308 to 1e308 differ by more than a double can hold, so the infinite result is
  // replaced by a finite one.
  const double d = max - min;
  return std::isinf(d) ? kLargest : d;
}

// A NaN coordinate makes the comparison false, so such points never count as close.
bool within(Vec2 a, Vec2 b, double tol) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; }

// 0.001 of the box's larger side, at least 1e-9.
double relative_tolerance(const Extents& box) {
  if (box.is_empty()) return 1e-9;
  const double side = std::max(side_length(box.min.x, box.max.x), side_length(box.min.y, box.max.y));
  // A box of 200 by 50 gives 0.2. The floor keeps the tolerance positive when the box has shrunk
  // to a point.
  return std::max(side * 0.001, 1e-9);
}

bool boxes_meet(const Extents& a, const Extents& b) {
  // The comparisons are inclusive, so boxes that merely touch still meet and go on to the exact
  // tests.
  return a.max.x >= b.min.x && a.min.x <= b.max.x && a.max.y >= b.min.y && a.min.y <= b.max.y;
}

std::optional<std::vector<Vec2>> flatten_clip_curve(const doc::EntityKind& kind) {
  if (const auto* c = kind.get_if<doc::Circle>()) {
    if (!std::isfinite(c->radius) || !(c->radius > 0)) return std::nullopt;
    std::vector<Vec2> out;
    // The tolerance scales with the radius: a radius of 50 passes 0.1, a radius of 5 passes 0.01.
    geom::arc_points(geom::ArcGeom{c->center.xy(), c->radius, 0.0, geom::kTau}, 0.002 * c->radius, out);
    return out;
  }
  if (const auto* el = kind.get_if<doc::Ellipse>()) {
    const double major = std::hypot(el->major.x, el->major.y);
    if (!std::isfinite(major) || !(major > 0) || !std::isfinite(el->ratio) || !(el->ratio > 0)) return std::nullopt;
    double sweep = el->end - el->start;
    if (!std::isfinite(sweep)) sweep = 0;
    sweep = std::fmod(sweep, geom::kTau);
    // fmod keeps the sign of its input, so a sweep from 3π/2 to π/2 arrives as -π and becomes π
    // here.
    if (sweep < 0) sweep += geom::kTau;
    // After the reduction a full turn shows up as almost 0 or almost 2π, depending on rounding.
    // Both pass, while a half ellipse with a sweep of π is refused.
    if (!(sweep <= 1e-14 || std::fabs(sweep - geom::kTau) <= 1e-9)) return std::nullopt;
    const geom::EllipseGeom e{el->center.xy(), el->major.xy(), el->ratio, el->start, el->start + geom::kTau};
    // The shorter half axis sets the tolerance: a major length of 10 with ratio 0.5 passes 0.01. A
    // ratio above 1 is held at 1.
    return geom::ellipse_points(e, 0.002 * major * std::min(el->ratio, 1.0));
  }
  if (const auto* p = kind.get_if<doc::LwPolyline>()) {
    if (p->vertices.size() > kMaxRingVertices) return std::nullopt;
    // An open polyline whose ends coincide is accepted as closed. The empty check must come first
    // because front and back need a vertex.
    if (!p->closed && !(!p->vertices.empty() && within(p->vertices.front().p, p->vertices.back().p, 1e-9)))
      return std::nullopt;
    const geom::BulgePolyline bp{p->vertices, true};
    return geom::polyline_to_points(bp, relative_tolerance(geom::polyline_bounds(bp)));
  }
  if (const auto* p = kind.get_if<doc::Polyline3d>()) {
    if (!p->closed && !(!p->points.empty() && within(p->points.front().xy(), p->points.back().xy(), 1e-9)))
      return std::nullopt;
    std::vector<Vec2> out;
    const std::size_t n = std::min(p->points.size(), kMaxRingVertices);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(p->points[i].xy());
    return out;
  }
  if (const auto* s = kind.get_if<doc::Spline>()) {
    // Sizes and degree are checked before any sampling, so an oversized spline costs nothing more
    // than this test.
    if (s->control.size() > kMaxSplineControl || s->knots.size() > kMaxSplineControl || s->degree > kMaxSplineDegree)
      return std::nullopt;
    Extents box;
    for (Vec2 q : s->control) box.add(q);
    std::vector<Vec2> pts = geom::spline_to_points(*s, relative_tolerance(box));
    // Closure is judged on the sampled points, since the ends of the control polygon need not be
    // the ends of the curve.
    if (!s->closed && !(pts.size() >= 2 && within(pts.front(), pts.back(), 1e-9))) return std::nullopt;
    return pts;
  }
  return std::nullopt;
}

// Sutherland-Hodgman against the three edges of a triangle of positive orientation.
std::vector<Vec2> clip_to_convex_triangle(std::vector<Vec2> poly, const ClipRegion::Triangle& t) {
  const Vec2 corners[3] = {t.a, t.b, t.c};
  for (int edge = 0; edge < 3 && !poly.empty(); ++edge) {
    // Each pass cuts what the previous edge left, and the loop stops early once nothing remains.
    const Vec2 p = corners[edge], q = corners[(edge + 1) % 3];
    const Vec2 e = q - p;
    auto side = [&](Vec2 v) { return e.x * (v.y - p.y) - e.y * (v.x - p.x); };
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Vec2 cur = poly[i], prev = poly[(i + poly.size() - 1) % poly.size()];
      const double sc = side(cur), sp = side(prev);
      // Points exactly on the edge count as inside. On entering, the crossing goes out before the
      // current point, which keeps the outline in order.
      if (sc >= 0) {
        // The fraction is where the side value reaches zero: with sp = -1 and sc = 3 it is 0.25, a
        // quarter of the way from prev to cur. The signs differ here, so the divisor cannot be
        // zero.
        if (sp < 0) out.push_back(prev + (cur - prev) * (sp / (sp - sc)));
        out.push_back(cur);
      } else if (sp >= 0) {
        out.push_back(prev + (cur - prev) * (sp / (sp - sc)));
      }
    }
    poly = std::move(out);
  }
  return poly;
}

// The band of a height; band 0 where the quotient is not a positive number.
std::size_t band_index(const ClipRegion& r, double y) {
  // With bounds starting at y = 0 and bands 1 high, y = 10.5 falls in band 10. The top edge at y =
  // 64 gives 64 and is held at band 63.
  const double q = (y - r.bounds.min.y) / r.band_height;
  if (!std::isfinite(q) || !(q > 0)) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(std::floor(q)), kClipBands - 1);
}

}  // namespace

std::optional<std::vector<Vec2>> clean_ring(std::vector<Vec2> points) {
  std::vector<Vec2> ring;
  ring.reserve(points.size());
  for (Vec2 p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // The comparison is with the last point kept, not the last one read, so a long run of tiny
    // steps still yields a point once it has moved far enough.
    if (!ring.empty() && within(ring.back(), p, 1e-12)) continue;
    ring.push_back(p);
  }
  while (ring.size() >= 2 && within(ring.back(), ring.front(), 1e-12)) ring.pop_back();
  // Counted only after repeats and the closing point are gone, so a triangle given as four points
  // with the first repeated still passes.
  if (ring.size() < 3) return std::nullopt;
  Extents box;
  for (Vec2 p : ring) box.add(p);
  if (!(side_length(box.min.x, box.max.x) > 1e-12) || !(side_length(box.min.y, box.max.y) > 1e-12)) return std::nullopt;
  // The shoelace sum is twice the signed area: a unit square gives 2 or -2 by its direction, hence
  // the absolute value below.
  double twice = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  if (!(std::fabs(twice) * 0.5 > 1e-18)) return std::nullopt;
  return ring;
}

std::optional<std::vector<Vec2>> curve_to_clip_path(const doc::EntityKind& kind) {
  std::optional<std::vector<Vec2>> points = flatten_clip_curve(kind);
  if (!points) return std::nullopt;
  return clean_ring(std::move(*points));
}

std::optional<ClipRegion> new_clip_region(std::vector<Vec2> points) {
  std::optional<std::vector<Vec2>> ring = clean_ring(std::move(points));
  if (!ring) return std::nullopt;
  ClipRegion r;
  r.ring = std::move(*ring);
  for (Vec2 p : r.ring) r.bounds.add(p);
  r.band_height = side_length(r.bounds.min.y, r.bounds.max.y) / double(kClipBands);
  const std::size_t n = r.ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double ya = r.ring[i].y, yb = r.ring[(i + 1) % n].y;
    // An edge is filed in every band its height range touches: with bands 1 high from y = 0, one
    // from y = 2.5 to 4.2 goes into bands 2, 3 and 4. The inside test relies on this when it reads
    // a single band.
    for (std::size_t k = band_index(r, std::min(ya, yb)), last = band_index(r, std::max(ya, yb)); k <= last; ++k)
      r.bands[k].push_back(static_cast<std::uint32_t>(i));
  }
  // The even-odd rule matches the one in clip_region_contains, so fills and strokes use the same
  // idea of inside.
  const std::vector<Vec2> tris = triangulate_polygon({r.ring}, FillRule::EvenOdd);
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    ClipRegion::Triangle t{tris[i], tris[i + 1], tris[i + 2], {}};
    if (!geom::is_finite(t.a)) continue;
    t.box.add(t.a);
    t.box.add(t.b);
    t.box.add(t.c);
    // Triangles without width or height enclose nothing and are left out of the cutting set.
    if (t.box.is_empty() || !(side_length(t.box.min.x, t.box.max.x) > 0) || !(side_length(t.box.min.y, t.box.max.y) > 0))
      continue;
    // The convex clip keeps the left side of every edge.
    const double turn = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x);
    // The corners (0,0), (0,1), (1,0) give -1, and swapping the last two makes them
    // counter-clockwise. The box was built from the same corners and stays valid.
    if (turn < 0) std::swap(t.b, t.c);
    r.triangles.push_back(t);
  }
  return r;
}

bool clip_region_contains(const ClipRegion& r, Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || r.ring.empty()) return false;
  if (p.x < r.bounds.min.x || p.x > r.bounds.max.x || p.y < r.bounds.min.y || p.y > r.bounds.max.y) return false;
  const std::size_t k = band_index(r, p.y);
  bool inside = false;
  const std::size_t n = r.ring.size();
  for (std::uint32_t i : r.bands[k]) {
    const Vec2 a = r.ring[i], b = r.ring[(i + 1) % n];
    // Counts edges to the right of the point. The half-open height test counts a vertex where the
    // outline passes through once, not twice, and it skips horizontal edges, so the division never
    // meets a zero height.
    if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

std::vector<double> clip_region_crossings(const ClipRegion& r, Vec2 a, Vec2 b) {
  std::vector<double> ts;
  if (r.ring.empty()) return ts;
  const Vec2 d = b - a;
  const std::size_t n = r.ring.size();
  // An edge filed in several bands is met several times here. The repeats have equal parameters
  // and are merged at the end.
  for (std::size_t k = band_index(r, std::min(a.y, b.y)), last = band_index(r, std::max(a.y, b.y)); k <= last; ++k)
    for (std::uint32_t i : r.bands[k]) {
      const Vec2 p = r.ring[i], e = r.ring[(i + 1) % n] - p;
      const double cross = d.x * e.y - d.y * e.x;
      if (std::fabs(cross) < 1e-300) continue;
      const Vec2 w = p - a;
      // Solves a + t·d = p + u·e. For a segment (0,1) to (4,1) and an edge (2,0) to (2,2), cross
      // is 8 and both t and u are 0.5.
      const double t = (w.x * e.y - w.y * e.x) / cross;
      const double u = (w.x * d.y - w.y * d.x) / cross;
      // The slack on u keeps rounding from losing a crossing at a vertex between its two edges.
      // The ends of t are left out because the stroke clipper adds 0 and 1 itself.
      if (t > 0 && t < 1 && u >= -1e-12 && u <= 1 + 1e-12) ts.push_back(t);
    }
  std::sort(ts.begin(), ts.end());
  std::vector<double> kept;
  for (double t : ts)
    if (kept.empty() || t - kept.back() > 1e-12) kept.push_back(t);
  return kept;
}

std::vector<std::vector<Vec2>> clip_polyline_to_region(const ClipRegion& r, const std::vector<Vec2>& points) {
  std::vector<std::vector<Vec2>> pieces;
  std::vector<Vec2> run;
  auto close_run = [&] {
    // A run of a single point draws nothing and is dropped. The clear that follows also puts the
    // moved-from vector back into a known state.
    if (run.size() >= 2) pieces.push_back(std::move(run));
    run.clear();
  };
  const bool usable = !r.bounds.is_empty();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 a = points[i - 1], b = points[i];
    Extents seg;
    seg.add(a);
    seg.add(b);
    if (!usable || !geom::is_finite(a) || !geom::is_finite(b) || !boxes_meet(seg, r.bounds)) {
      close_run();
      continue;
    }
    std::vector<double> cuts = clip_region_crossings(r, a, b);
    cuts.insert(cuts.begin(), 0.0);
    cuts.push_back(1.0);
    for (std::size_t k = 1; k < cuts.size(); ++k) {
      const double t0 = cuts[k - 1], t1 = cuts[k];
      if (!(t1 - t0 > 1e-12)) continue;
      // No crossing lies between two neighbouring cuts, so the middle speaks for the whole part:
      // cuts 0, 0.25, 0.75, 1 are tested at 0.125, 0.5 and 0.875.
      if (!clip_region_contains(r, a + (b - a) * ((t0 + t1) * 0.5))) continue;
      // The original end points are used unchanged at 0 and 1, so rounding cannot open a gap where
      // two segments join.
      const Vec2 s = t0 == 0.0 ? a : a + (b - a) * t0, e = t1 == 1.0 ? b : a + (b - a) * t1;
      // A part that begins where the run ended extends it, so a polyline staying inside comes out
      // as one piece.
      if (run.empty() || !within(run.back(), s, 1e-12)) {
        close_run();
        run.push_back(s);
      }
      run.push_back(e);
    }
  }
  close_run();
  return pieces;
}

std::vector<Vec2> clip_triangles_to_region(const ClipRegion& r, const std::vector<Vec2>& triangles) {
  std::vector<Vec2> out;
  if (r.bounds.is_empty()) return out;
  for (std::size_t i = 0; i + 2 < triangles.size() && out.size() <= kMaxRegionClipPoints; i += 3) {
    const Vec2 a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (!geom::is_finite(a) || !geom::is_finite(b) || !geom::is_finite(c)) continue;
    Extents box;
    box.add(a);
    box.add(b);
    box.add(c);
    if (!boxes_meet(box, r.bounds)) continue;
    if (clip_region_contains(r, a) && clip_region_contains(r, b) && clip_region_contains(r, c)) {
      out.insert(out.end(), {a, b, c});
      continue;
    }
    for (const ClipRegion::Triangle& t : r.triangles) {
      if (!boxes_meet(box, t.box)) continue;
      const std::vector<Vec2> piece = clip_to_convex_triangle({a, b, c}, t);
      // Cutting a triangle by a triangle leaves a convex piece, so a fan from its first corner is
      // enough: five corners give three triangles, fewer than three give none.
      for (std::size_t k = 1; k + 1 < piece.size(); ++k) out.insert(out.end(), {piece[0], piece[k], piece[k + 1]});
    }
  }
  return out;
}

}  // namespace quodra::render
