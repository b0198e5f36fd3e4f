// Polygon and object areas.
#include "engine/cmd/inquiry/object_area.h"

#include <cmath>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/region_measures.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"

namespace quodra::engine {

namespace {

// The span is reduced to [0, tau) first, so its direction and extra turns drop out: 0 to tau
// leaves 0 and counts as full, 0 to pi leaves pi and does not. Equal angles count as full too, as
// does a span that is not finite.
bool full_sweep(double start, double end) {
  const double diff = end - start;
  if (!std::isfinite(diff)) return true;
  const double r = diff - geom::kTau * std::floor(diff / geom::kTau);
  return r <= 1e-14 || std::fabs(r - geom::kTau) <= 1e-9;
}

// Even-odd crossing test of a point against a flattened loop.
bool inside(const std::vector<geom::Vec2>& poly, geom::Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const geom::Vec2 a = poly[i], b = poly[j];
    // The half-open test on y counts a vertex shared by two edges once and passes over horizontal
    // edges, so the division never meets equal y values.
    if ((p.y < a.y) != (p.y < b.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

std::pair<double, double> hatch_area(const doc::Hatch& h) {
  std::vector<geom::BulgePolyline> loops;
  std::vector<std::vector<geom::Vec2>> flat;
  for (const doc::HatchLoop& l : h.loops) {
    loops.push_back({l.vertices, true});
    flat.push_back(geom::polyline_to_points(loops.back(), 0.001));
  }
  double area = 0, perimeter = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    // A loop inside an odd number of others is a hole, whatever its stored flag says.
    std::size_t around = 0;
    // The flattened points serve this containment test alone; area and length come from the bulged
    // loops. The first vertex speaks for its whole loop, which takes for granted that loops do not
    // cross.
    if (!flat[i].empty())
      for (std::size_t j = 0; j < loops.size(); ++j)
        if (j != i && flat[j].size() > 2 && inside(flat[j], flat[i].front())) ++around;
    const double a = std::fabs(geom::polyline_area(loops[i]));
    // Nested squares with sides 10, 4 and 2 have 0, 1 and 2 loops around them, giving 100 - 16 + 4
    // = 88. The perimeter adds up holes as well: 40 + 16 + 8 = 64.
    area += around % 2 ? -a : a;
    perimeter += geom::polyline_length(loops[i]);
  }
  return {area, perimeter};
}

}  // namespace

std::pair<double, double> polygon_area_perimeter(std::span<const geom::Vec2> pts) {
  const std::size_t n = pts.size();
  double twice = 0, perimeter = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const geom::Vec2 a = pts[i], b = pts[(i + 1) % n];
    perimeter += geom::length(b - a);
    // Crossing offsets from the first point, not raw coordinates, keeps precision for polygons far
    // from the origin. (0,0), (4,0), (4,3) sums to 12, so the area is 6. The sum is signed by
    // winding, hence the absolute value on return.
    if (n >= 3) twice += geom::cross(a - pts[0], b - pts[0]);
  }
  return {std::fabs(twice) / 2, perimeter};
}

std::expected<std::pair<double, double>, CommandError> object_area_perimeter(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Entity* e = entity_in_any_space(*slot->drawing, handle);
  if (!e) return std::unexpected(invalid_params("area", "no such object"));
  if (const auto* c = e->kind.get_if<doc::Circle>())
    return std::pair{geom::kPi * c->radius * c->radius, geom::kTau * c->radius};
  if (const auto* el = e->kind.get_if<doc::Ellipse>()) {
    if (full_sweep(el->start, el->end)) {
      // The stored angles are replaced by 0 to tau, so the arc length covers the whole curve
      // wherever it starts. An elliptical arc skips this block and ends at the "no area" error.
      const geom::EllipseGeom g{{el->center.x, el->center.y}, {el->major.x, el->major.y}, el->ratio, 0, geom::kTau};
      const double a = geom::length(g.major_axis);
      return std::pair{geom::kPi * a * (el->ratio * a), geom::ellipse_arc_length(g, 0, geom::kTau)};
    }
  } else if (const auto* p = e->kind.get_if<doc::LwPolyline>()) {
    // An open polyline gets the area it would have if closed, but its length leaves out the
    // closing side: (0,0), (4,0), (4,3) left open gives 6 and 7.
    return std::pair{std::fabs(geom::polyline_area({p->vertices, true})), geom::polyline_length({p->vertices, p->closed})};
  } else if (const auto* h = e->kind.get_if<doc::Hatch>()) {
    return hatch_area(*h);
  } else if (const auto* r = e->kind.get_if<doc::Region>()) {
    return std::pair{doc::region_area(*r), doc::region_perimeter(*r)};
  }
  return std::unexpected(invalid_params("area", "object has no area"));
}

}  // namespace quodra::engine
