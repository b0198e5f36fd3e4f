/*
 * Answers whether boxes and pieces may meet a search region, gives the box such a region spans,
 * and builds the lengthened forms and short stubs of pieces. The hit tests lean towards true:
 * region_hits_segment hands arcs to region_hits_box by their bounds, and that function tries the
 * region's boxes, then its segments, then its rays. Ray work goes through clip_ray_to_box, both
 * against a candidate's box and against the region's own bounds. Tolerances grow with the size of
 * the geometry and with its distance from the origin, where doubles are coarser. The functions
 * share no state and can be called in any order.
 */
#include "engine/edges/search_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/detail/numbers.h"
#include "engine/edges/cutting_edges.h"
#include "engine/edges/edge_pieces.h"
#include "geom/arc.h"
#include "geom/box_clip.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"

namespace quodra::engine {

namespace {

using geom::Extents;
using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

double largest_coordinate(const Extents& b) {
  return std::max({std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.max.x), std::fabs(b.max.y)});
}

bool box_finite(const Extents& b) { return geom::is_finite(b.min) && geom::is_finite(b.max); }

Extents grow(const Extents& b, double m) { return {{b.min.x - m, b.min.y - m}, {b.max.x + m, b.max.y + m}}; }

// Closed comparisons, so boxes that share only an edge or a corner touch; a NaN coordinate makes
// the answer false.
bool boxes_touch(const Extents& a, const Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// The parameter range 0 to 1 confines the test to the segment instead of its whole line.
bool line_crosses_box(const LineGeom& l, const Extents& box) {
  return geom::clip_parameters(l.start, l.end - l.start, box, 0.0, 1.0).has_value();
}

// Per axis the lesser and greater end coordinate; a NaN coordinate gives way to the
// other end's, and an infinite one stays, so that a broken edge is not boxed as a
// small finite one near its other end.
Extents line_box(const LineGeom& l) {
  return {{std::fmin(l.start.x, l.end.x), std::fmin(l.start.y, l.end.y)},
          {std::fmax(l.start.x, l.end.x), std::fmax(l.start.y, l.end.y)}};
}

// A negative radius gives the same circle as its absolute value.
Segment full_circle(Vec2 center, double radius) {
  return geom::ArcSegment{{center, std::fabs(radius), 0.0, kFullCircleEnd}, true};
}

}  // namespace

// NaN fails both comparisons, so a box with an undefined axis is invalid, while an infinite one is
// valid.
bool box_valid(const Extents& box) { return box.min.x <= box.max.x && box.min.y <= box.max.y; }

// For the box (0,0) to (10,10) this is 20 × 1e-6 + 10 × 1e-12 + 1e-9, about 2.0001e-5. The last
// term keeps the margin above zero for a single point at the origin.
double standard_box_margin(const Extents& box) {
  const double w = finite_or_max(box.max.x - box.min.x);
  const double h = finite_or_max(box.max.y - box.min.y);
  return (w + h) * 1e-6 + largest_coordinate(box) * 1e-12 + 1e-9;
}

Extents widen_by_margin(const Extents& box) { return grow(box, standard_box_margin(box)); }

Extents segment_box(const Segment& segment) {
  if (const auto* l = std::get_if<LineGeom>(&segment)) return line_box(*l);
  return geom::arc_bounds(std::get<geom::ArcSegment>(segment).arc);
}

std::optional<LineGeom> clip_ray_to_box(Vec2 p, Vec2 v, const Extents& box) {
  if (!box_valid(box) || !geom::is_finite(p) || !geom::is_finite(v)) return std::nullopt;
  auto range = geom::clip_parameters(p, v, box, 0.0, kInf);
  if (!range) return std::nullopt;
  // A zero direction leaves the upper parameter infinite, and 0 × infinity would give NaN, so the
  // point itself is returned.
  if (!std::isfinite(range->second)) return LineGeom{p, p};
  return LineGeom{p + v * range->first, p + v * range->second};
}

// Rays count at full length here whether or not the region bounds them, since region.bounds is not
// consulted. An invalid box meets nothing, except when there is no region.
bool region_hits_box(const SearchRegion& region, const Extents& box) {
  if (region.kind == SearchRegion::Kind::None) return true;
  const bool valid = box_valid(box);
  if (valid) {
    for (const Extents& r : region.boxes)
      if (box_valid(r) && boxes_touch(r, box)) return true;
    // Padded as the cutting edges are, so that an edge that stops within its end
    // tolerance of the object's path is still found.
    const Extents padded = box_finite(box) ? widen_by_margin(box) : box;
    for (const LineGeom& s : region.segments)
      if (line_crosses_box(s, padded)) return true;
  }
  if (!region.rays.empty()) {
    if (!valid) return false;
    // A box reaching to infinity is accepted without clipping, because clip_ray_to_box needs a
    // finite far end to give a real stretch.
    if (!box_finite(box)) return true;
    const Extents wide = widen_by_margin(box);
    for (const RegionRay& r : region.rays)
      if (clip_ray_to_box(r.p, r.v, wide)) return true;
  }
  return false;
}

bool region_hits_segment(const SearchRegion& region, const Segment& segment) {
  if (region.kind == SearchRegion::Kind::None) return true;
  if (const auto* a = std::get_if<geom::ArcSegment>(&segment)) return region_hits_box(region, geom::arc_bounds(a->arc));
  // Lines are not tested against the region's segments or rays: one of either is enough to accept
  // a line wherever it lies. Callers must take true as "may meet" only.
  if (!region.segments.empty() || !region.rays.empty()) return true;
  const LineGeom& l = std::get<LineGeom>(segment);
  return std::ranges::any_of(region.boxes, [&](const Extents& b) { return box_valid(b) && line_crosses_box(l, b); });
}

Extents region_bounds(const SearchRegion& region) {
  if (region.kind == SearchRegion::Kind::None) return {{-kInf, -kInf}, {kInf, kInf}};
  // The union starts from a default Extents, which therefore has to act as the empty box; a region
  // with nothing in it returns it unchanged.
  Extents out;
  for (const Extents& b : region.boxes)
    if (box_valid(b)) out = geom::extents_union(out, b);
  for (const LineGeom& s : region.segments) {
    const Extents b = line_box(s);
    if (box_valid(b)) out = geom::extents_union(out, b);
  }
  if (region.rays.empty()) return out;
  if (region.kind == SearchRegion::Kind::RaysUnbounded) return {{-kInf, -kInf}, {kInf, kInf}};
  const Extents& bb = region.bounds;
  const double wh = box_valid(bb) ? finite_or_max(bb.max.x - bb.min.x) + finite_or_max(bb.max.y - bb.min.y) : 0.0;
  // Bounds of (0,0) to (100,100) give t of about 2e-6. It is applied twice, to the clip box and
  // again to the clipped ray, so a ray along x ends near 100.000004. Growing the clip box keeps a
  // ray that runs along its border from being lost to rounding.
  const double t = largest_coordinate(bb) * 1e-12 + wh * 1e-8 + 1e-9;
  // Invalid bounds are passed on as they are; clip_ray_to_box then rejects each ray and the rays
  // add nothing.
  const Extents clip_box = box_valid(bb) ? grow(bb, t) : bb;
  for (const RegionRay& r : region.rays)
    if (auto part = clip_ray_to_box(r.p, r.v, clip_box)) out = geom::extents_union(out, grow(line_box(*part), t));
  return out;
}

std::optional<std::vector<Segment>> extension_segments(const doc::Entity& entity) {
  const doc::EntityKind& k = entity.kind;
  if (const auto* l = k.get_if<doc::Line>()) {
    const Vec2 a{l->a.x, l->a.y}, b{l->b.x, l->b.y};
    // A line no longer than 1e-9 has no usable direction; with u zero both ends stay where they
    // are.
    const Vec2 u = geom::length(b - a) > 1e-9 ? geom::unit_or_zero(b - a) : Vec2{0, 0};
    return std::vector<Segment>{LineGeom{a - u * kExtensionLength, b + u * kExtensionLength}};
  }
  if (const auto* a = k.get_if<doc::Arc>()) return std::vector<Segment>{full_circle({a->center.x, a->center.y}, a->radius)};
  if (const auto* e = k.get_if<doc::Ellipse>()) {
    const double s = geom::normalize_angle(e->end - e->start);
    // A whole ellipse has no open ends: its sweep normalizes to nearly zero or nearly a full turn,
    // and both are refused, as is a NaN sweep.
    if (!(std::isfinite(s) && s < geom::kTau && s > 1e-14 && std::fabs(s - geom::kTau) >= 1e-9)) return std::nullopt;
    geom::EllipseGeom whole{{e->center.x, e->center.y}, {e->major.x, e->major.y}, e->ratio, 0.0, geom::kTau};
    return curve_segments(whole);
  }
  const auto* pl = k.get_if<doc::LwPolyline>();
  if (!pl || pl->closed) return std::nullopt;
  std::vector<Segment> segs = geom::polyline_segments({pl->vertices, false});
  if (segs.empty()) return std::nullopt;
  // Works in place on one end segment. An arc becomes its whole circle whichever end is open, so
  // the flags matter for lines only.
  auto open_end = [](Segment& s, bool at_start, bool at_end) {
    if (auto* l = std::get_if<LineGeom>(&s)) {
      const Vec2 u = geom::length(l->end - l->start) > 1e-9 ? geom::unit_or_zero(l->end - l->start) : Vec2{0, 0};
      if (at_start) l->start = l->start - u * kExtensionLength;
      if (at_end) l->end = l->end + u * kExtensionLength;
    } else {
      const auto& arc = std::get<geom::ArcSegment>(s).arc;
      s = full_circle(arc.center, arc.radius);
    }
  };
  // A lone segment is both first and last, so this one call opens both of its ends. Segments
  // between the first and the last are left untouched.
  open_end(segs.front(), true, segs.size() == 1);
  if (segs.size() > 1) open_end(segs.back(), false, true);
  return segs;
}

std::vector<LineGeom> polyline_end_rays(const doc::LwPolyline& pl) {
  std::vector<LineGeom> out;
  const auto& v = pl.vertices;
  if (pl.closed || v.size() < 2) return out;
  // The ray starts at the open end `to` and carries on in the direction of the chord; a chord no
  // longer than 1e-9 gives none.
  auto ray = [&](Vec2 from, Vec2 to) {
    if (geom::length(to - from) <= 1e-9) return;
    out.push_back({to, to + geom::unit_or_zero(to - from) * kExtensionLength});
  };
  if (v[0].bulge != 0 || std::isnan(v[0].bulge)) ray(v[1].p, v[0].p);
  const std::size_t n = v.size();
  // A bulge belongs to the segment that starts at its vertex, so the last segment is described by
  // the vertex before the last. With two vertices both tests see the same segment, and a curved
  // one gives two opposite rays.
  if (v[n - 2].bulge != 0 || std::isnan(v[n - 2].bulge)) ray(v[n - 2].p, v[n - 1].p);
  return out;
}

bool point_on_edge(const Segment& segment, Vec2 p) {
  if (const auto* l = std::get_if<LineGeom>(&segment)) {
    const Vec2 d = l->end - l->start;
    const double len2 = geom::dot(d, d);
    // A piece no longer than 1e-9 cannot be divided by its length; t is set to 0, so it accepts
    // whatever point it is given.
    const double t = len2 <= 1e-18 ? 0.0 : geom::projection_ratio(p - l->start, d);
    return t >= -1e-9 && t <= 1.000000001;
  }
  const geom::ArcGeom& arc = std::get<geom::ArcSegment>(segment).arc;
  return geom::angle_in_sweep(geom::normalize_angle(std::atan2(p.y - arc.center.y, p.x - arc.center.x)), arc);
}

Segment edge_stub_at_point(const Segment& segment, Vec2 p) {
  const double scale = 1e-12 * std::max(std::fabs(p.x), std::fabs(p.y));
  if (const auto* l = std::get_if<LineGeom>(&segment)) {
    const Vec2 d = l->end - l->start;
    const double m = geom::length(d);
    if (!(m > 0) || !std::isfinite(m)) return segment;
    const double len2 = geom::dot(d, d);
    const double t = len2 <= 1e-18 ? 0.0 : geom::projection_ratio(p - l->start, d);
    // Half the stub's width as a fraction of the length. For a length of 10 and the point (5,0) it
    // is 1e-5 / 10 = 1e-6, and the stub runs from x = 4.99999 to 5.00001.
    const double r = std::max(scale, std::max(1e-6 * m, 1e-9)) / m;
    // Each end is clamped on its outer side only, so p has to project onto the segment itself.
    return LineGeom{l->start + d * std::max(t - r, 0.0), l->start + d * std::min(t + r, 1.0)};
  }
  const auto& as = std::get<geom::ArcSegment>(segment);
  const double R = as.arc.radius;
  if (!(R > 0) || !std::isfinite(R)) return segment;
  const double theta = geom::normalize_angle(std::atan2(p.y - as.arc.center.y, p.x - as.arc.center.x));
  const double s = geom::arc_sweep(as.arc.start_angle, as.arc.end_angle);
  // The arc length wanted on either side, divided by the radius to give an angle. The cap of one
  // radian keeps the stub of a very small circle from wrapping around onto itself.
  const double rho = std::min(std::max(scale, std::max(s * R * 1e-6, 1e-9)) / R, 1.0);
  // Both angles are normalized, so a stub around angle 0 starts just below a full turn and ends
  // just above 0.
  return geom::ArcSegment{
      {as.arc.center, R, geom::normalize_angle(theta - rho), geom::normalize_angle(theta + rho)}, as.ccw};
}

// Gives one stub per point in the order of the points; repeated points give repeated stubs.
std::vector<geom::Segment> segment_gaps_at(const geom::Segment& segment, std::span<const Vec2> points) {
  std::vector<geom::Segment> out;
  out.reserve(points.size());
  for (Vec2 p : points) out.push_back(edge_stub_at_point(segment, p));
  return out;
}

}  // namespace quodra::engine
