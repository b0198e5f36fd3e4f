// Revision cloud vertices, default arc length, calligraphy widths and object outlines.
#include "engine/cmd/draw/revcloud_geometry.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/extents/extents.h"
#include "doc/header_vars.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

// Cleans a boundary into a ring, turns it counter-clockwise and spreads arc end points along it,
// either edge by edge or evenly over the whole perimeter. revision_cloud_vertices does this with
// clean_ring, signed_area and arc_count; revcloud_object_outline supplies the boundary from an
// existing object, and calligraphy_widths and cloud_polyline complete the result. Nothing is kept
// between calls, and the drawing is only read. Neighbouring points no farther apart than the
// distance below count as one.
constexpr double kSamePoint = 1e-9;

// round(x) with halves away from zero, as a count in [0, kMaxCloudArcs].
std::size_t arc_count(double x) {
  const double r = std::round(x);
  // Written as a negation so that NaN also gives 0. The cap has to come before the cast, because
  // converting a double beyond the range of size_t is undefined; infinity becomes 20000.
  if (!(r > 0)) return 0;
  return static_cast<std::size_t>(std::min(r, static_cast<double>(kMaxCloudArcs)));
}

// The finite points without repeats and without a closing point equal to the first;
// empty when fewer than three remain.
std::vector<geom::Vec2> clean_ring(std::span<const geom::Vec2> boundary) {
  std::vector<geom::Vec2> ring;
  for (geom::Vec2 p : boundary) {
    if (!geom::is_finite(p)) continue;
    // Compared with the last kept point, not the previous input point, so a run of tiny steps is
    // taken up once it has moved far enough.
    if (!ring.empty() && geom::length(p - ring.back()) <= kSamePoint) continue;
    ring.push_back(p);
  }
  // A loop, because the new last point may lie on the first one too.
  while (ring.size() >= 2 && geom::length(ring.front() - ring.back()) <= kSamePoint) {
    if (ring.size() <= 2) return {};
    ring.pop_back();
  }
  if (ring.size() < 3) return {};
  return ring;
}

// Sums triangles fanned out from the first point; a positive result means counter-clockwise.
// Working relative to that point keeps precision for rings far from the origin. The clockwise unit
// square (0,0), (0,1), (1,1), (1,0) sums to -2, halved to -1. Loops of opposite direction cancel
// each other.
double signed_area(const std::vector<geom::Vec2>& ring) {
  double twice = 0;
  const geom::Vec2 o = ring.front();
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
    const geom::Vec2 a = ring[i] - o, b = ring[i + 1] - o;
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

}  // namespace

std::optional<std::vector<geom::PolyVertex>> revision_cloud_vertices(std::span<const geom::Vec2> boundary,
                                                                     double arc_length, bool per_edge, bool reverse) {
  std::vector<geom::Vec2> ring = clean_ring(boundary);
  if (ring.empty()) return std::nullopt;
  const double area = signed_area(ring);
  // Negated so that a NaN area is refused as well.
  if (!(std::fabs(area) >= 1e-12)) return std::nullopt;
  // Reversing also moves the start: a clockwise boundary is measured from its last kept point.
  if (area < 0) std::reverse(ring.begin(), ring.end());
  const std::size_t n = ring.size();
  auto edge_end = [&](std::size_t i) { return ring[(i + 1) % n]; };
  double perimeter = 0;
  for (std::size_t i = 0; i < n; ++i) perimeter += geom::length(edge_end(i) - ring[i]);
  if (!std::isfinite(arc_length) || !(arc_length > 0)) return std::nullopt;
  const double floor_length = perimeter / static_cast<double>(kMaxCloudArcs);
  // With a perimeter of 1000000 the floor is 50, so a request for 0.001 gives 20000 arcs. Per
  // edge, rounding and the minimum of one add at most one arc for each edge to that total.
  const double len = std::isnan(floor_length) ? arc_length : std::max(arc_length, floor_length);

  std::vector<geom::Vec2> ends;
  if (per_edge) {
    for (std::size_t i = 0; i < n; ++i) {
      const geom::Vec2 a = ring[i], b = edge_end(i);
      const std::size_t k = std::max<std::size_t>(arc_count(geom::length(b - a) / len), 1);
      // The end b is left out because it is the start of the next edge; adding it would double the
      // corner.
      ends.push_back(a);
      for (std::size_t j = 1; j < k; ++j) ends.push_back(a + (b - a) * (static_cast<double>(j) / static_cast<double>(k)));
    }
  } else {
    // A ring too large to measure has no even spacing along it.
    if (!std::isfinite(perimeter)) return std::nullopt;
    std::size_t k = arc_count(perimeter / len);
    // Lifts 0, 1 and 2 as well, so a closed cloud has at least three arcs.
    if (k < 4) k = 3;
    double start = 0;  // distance along the ring at the start of edge i
    std::size_t j = 0;
    // Walks the edges once while j carries on from edge to edge. With a perimeter of 1.11 and k =
    // 3 the ends lie at 0, 0.37 and 0.74: two on a first edge of 0.5, the third on a next edge of
    // 0.51, at (0.74 - 0.5) / 0.51 = 0.47 of its length.
    for (std::size_t i = 0; i < n && j < k; ++i) {
      const geom::Vec2 a = ring[i], b = edge_end(i);
      const double z = geom::length(b - a);
      if (z == 0) continue;
      for (; j < k; ++j) {
        const double d = static_cast<double>(j) * perimeter / static_cast<double>(k);
        // The tolerance keeps an end that rounding puts just past the edge on that edge; the clamp
        // then holds it at the corner.
        if (!(d <= start + z + 1e-12)) break;
        ends.push_back(a + (b - a) * std::clamp((d - start) / z, 0.0, 1.0));
      }
      start += z;
    }
  }
  std::vector<geom::PolyVertex> out;
  out.reserve(ends.size());
  // Reversing flips the bulge sign and leaves the vertex order alone, so the arcs curve inward. A
  // bulge is the tangent of a quarter of the arc's angle, which makes 0.5 about 106 degrees.
  for (geom::Vec2 p : ends) out.push_back({p, reverse ? -0.5 : 0.5, 0, 0});
  return out;
}

double revcloud_default_arc_length(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.5;
  const doc::HeaderMap& h = slot->drawing->header;
  double v = 0.5;
  if (const doc::HeaderValue* m = doc::header_var(h, "MEASUREMENT"); m && doc::header_value_as_int(*m) == 1) v = 15.0;
  // The variable outranks the unit default, but text such as "wide" leaves 15 or 0.5 in place.
  if (const doc::HeaderValue* a = doc::header_var(h, "REVCLOUDARCLEN")) {
    // header_value_as_real reads Int, Real and Text alike and gives none for a Point.
    if (std::optional<double> r = doc::header_value_as_real(*a); r && std::isfinite(*r)) v = *r;
  }
  // Zero and negative settings end up at 1e-6, so callers get a positive finite length.
  return v > 1e-6 ? v : 1e-6;
}

void calligraphy_widths(std::vector<geom::PolyVertex>& vertices, double arc_length) {
  for (geom::PolyVertex& v : vertices) {
    v.start_width = 0;
    v.end_width = 0.15 * arc_length;
  }
}

std::expected<std::vector<geom::Vec2>, CommandError> revcloud_object_outline(const Session& session,
                                                                             doc::Handle handle) {
  auto entity = require_current_entity(session, handle);
  if (!entity) return std::unexpected(entity.error());
  auto fail = [](const char* text) { return std::unexpected(CommandError::message(text)); };
  const doc::EntityKind& k = entity->kind;
  double tol = 0.001;
  if (k.is<doc::LwPolyline>() || k.is<doc::Spline>()) {
    const geom::Extents box = doc::entity_extents(*session.current_document()->drawing, *entity);
    if (!box.is_empty()) {
      // The tolerance grows with the object: a box of 2000 by 1000 gives 0.003, while a width and
      // height adding up to 1000 or less keep 0.001.
      const double t = ((box.max.x - box.min.x) + (box.max.y - box.min.y)) * 1e-6;
      if (t > tol) tol = t;
    }
  }
  std::vector<geom::Vec2> pts;
  if (const auto* c = k.get_if<doc::Circle>()) {
    geom::arc_points(geom::ArcGeom{c->center.xy(), c->radius, 0.0, geom::kTau}, c->radius * 0.001, pts);
  } else if (const auto* e = k.get_if<doc::Ellipse>()) {
    const geom::EllipseGeom g{e->center.xy(), e->major.xy(), e->ratio, e->start, e->end};
    // An elliptical arc gives only the points from its start to its end; the ring then closes it
    // with a straight chord.
    pts = geom::ellipse_points(g, geom::length(e->major.xy()) * 0.001);
  } else if (const auto* p = k.get_if<doc::LwPolyline>(); p && p->closed) {
    // Tested before flattening, which can add points on bulged edges; the total is tested again
    // below.
    if (p->vertices.size() > kMaxCloudArcs) return fail("The polyline has more than 20000 vertices.");
    pts = geom::polyline_to_points(geom::BulgePolyline{p->vertices, true}, tol);
  } else if (const auto* s = k.get_if<doc::Spline>(); s && s->closed) {
    pts = geom::spline_to_points(*s, tol);
  } else {
    return fail("Select a closed polyline, circle, ellipse or closed spline.");
  }
  if (pts.size() > kMaxCloudArcs) return fail("The outline needs more than 20000 points.");
  return pts;
}

doc::LwPolyline cloud_polyline(std::vector<geom::PolyVertex> vertices) {
  doc::LwPolyline p;
  p.vertices = std::move(vertices);
  // Closing makes the last vertex's bulge an arc back to the first, so the cloud has as many arcs
  // as vertices.
  p.closed = true;
  return p;
}

}  // namespace quodra::engine
