// Write-back of solved geometry.
#include "constraints/apply.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

// Rewrites the fields the record owns when the store holds the entity; a record whose
// kind or count does not match the entity leaves it as it is. False when the store has
// no entity of that handle.
bool apply_solved_geometry(doc::EntityStore& store, doc::Handle h, const LayoutRecord& r, std::span<const double> v,
                           const std::optional<geom::Spline>& spline) {
  doc::Entity* e = store.edit(h);
  if (!e) return false;
  doc::EntityKind& k = e->kind;
  switch (r.kind) {
    case LayoutKind::Line:
      if (auto* l = k.get_if<doc::Line>(); l && v.size() == 4) {
        l->a.x = v[0], l->a.y = v[1], l->b.x = v[2], l->b.y = v[3];
      }
      break;
    case LayoutKind::Point:
      if (auto* p = k.get_if<doc::Point>(); p && v.size() == 2) p->p.x = v[0], p->p.y = v[1];
      break;
    case LayoutKind::Circle:
      if (auto* c = k.get_if<doc::Circle>(); c && v.size() == 3) {
        c->center.x = v[0], c->center.y = v[1];
        c->radius = std::max(std::abs(v[2]), 1e-12);
      }
      break;
    case LayoutKind::Arc:
      if (auto* a = k.get_if<doc::Arc>(); a && v.size() == 5) {
        const double turn = v[2] < 0 ? std::numbers::pi : 0.0;
        a->center.x = v[0], a->center.y = v[1];
        a->radius = std::max(std::abs(v[2]), 1e-12);
        a->start = reduce_angle(v[3] + turn);
        a->end = reduce_angle(v[4] + turn);
      }
      break;
    case LayoutKind::LwPolyline:
      if (auto* pl = k.get_if<doc::LwPolyline>(); pl && r.point_count == pl->vertices.size() && r.point_count) {
        for (std::size_t i = 0; i < pl->vertices.size() && 2 * i + 1 < v.size(); ++i)
          pl->vertices[i].p = {v[2 * i], v[2 * i + 1]};
      }
      break;
    case LayoutKind::Insert:
      if (auto* in = k.get_if<doc::Insert>(); in && v.size() == 3) {
        in->insert.x = v[0], in->insert.y = v[1];
        in->rotation = reduce_angle(v[2]);
      }
      break;
    case LayoutKind::Ellipse:
      if (auto* el = k.get_if<doc::Ellipse>(); el && v.size() > 4) {
        // A flagged arc keeps its own parameters when its record lacks them, but they still
        // follow an exchange of axes, or the arc would cover another stretch of the curve.
        const bool arc = r.flag_a;
        const bool solved_range = arc && v.size() == 7;
        double ax = v[2], ay = v[3], q = std::abs(v[4]);
        double s = solved_range ? v[5] : el->start, t = solved_range ? v[6] : el->end;
        if (q > 1.000000001) {
          const double nx = -ay * q, ny = ax * q;
          ax = nx, ay = ny, q = 1 / q;
          if (arc) s -= kHalfPi, t -= kHalfPi;
        }
        if (std::hypot(ax, ay) > 1e-12) {
          el->center.x = v[0], el->center.y = v[1];
          el->major.x = ax, el->major.y = ay;
          el->ratio = std::clamp(q, 1e-9, 1.0);
          if (arc) el->start = reduce_angle(s), el->end = reduce_angle(t);
        }
      }
      break;
    case LayoutKind::Spline:
      if (auto* sp = k.get_if<doc::Spline>(); sp && spline) *sp = *spline;
      break;
  }
  return true;
}

// The entity rewritten in the space that holds it; false when no space does.
bool apply_solved_object(doc::Drawing& d, doc::Handle h, const LayoutRecord& r, std::span<const double> v,
                         const std::optional<geom::Spline>& spline) {
  auto space = doc::space_of_entity(d, h);
  if (!space) return false;
  doc::EntityStore* store = doc::space_entities_mut(d, *space);
  return store && apply_solved_geometry(*store, h, r, v, spline);
}

}  // namespace

std::vector<doc::Handle> apply_layout_values(const GeometryLayout& layout, doc::Drawing& d,
                                             std::span<const double> values) {
  std::vector<doc::Handle> out;
  for (const LayoutRecord& r : layout.records) {
    const std::size_t end = r.first + r.count;
    if (end > layout.values.size() || end > values.size()) continue;
    const auto slice = values.subspan(r.first, r.count);
    if (!std::all_of(slice.begin(), slice.end(), [](double v) { return std::isfinite(v); })) continue;
    double m = 1.0;
    bool moved = false;
    for (std::size_t i = 0; i < r.count; ++i) m = std::max(m, std::abs(layout.values[r.first + i]));
    for (std::size_t i = 0; i < r.count; ++i) moved = moved || std::abs(slice[i] - layout.values[r.first + i]) > 1e-13 * m;
    if (!moved) continue;
    std::optional<geom::Spline> spline;
    if (r.kind == LayoutKind::Spline) {
      spline = spline_from_values(layout, values, r);
      if (spline && !r.flag_a) spline->fit.clear();
    }
    if (apply_solved_object(d, r.handle, r, slice, spline)) out.push_back(r.handle);
  }
  return out;
}

}  // namespace quodra::constraints
