#include "engine/inquiry/point_elevation.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using geom::Vec3;

std::optional<double> finite(double z) { return std::isfinite(z) ? std::optional(z) : std::nullopt; }

// The parameter of the point of segment a-b nearest (x, y) in plan.
double nearest_t(const Vec3& a, const Vec3& b, Vec2 p) {
  const Vec2 d{b.x - a.x, b.y - a.y};
  const double len2 = d.x * d.x + d.y * d.y;
  return len2 > 1e-18 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0) : 0.0;
}

double z_at(const Vec3& a, const Vec3& b, double t) { return a.z + t * (b.z - a.z); }

double plan_distance(const Vec3& a, const Vec3& b, double t, Vec2 p) {
  return std::hypot(a.x + t * (b.x - a.x) - p.x, a.y + t * (b.y - a.y) - p.y);
}

// The z of the plane through three corners at (x, y); none when they stand on one line
// in plan (a face seen edge-on).
std::optional<double> plane_z(const Vec3& a, const Vec3& b, const Vec3& c, Vec2 p) {
  const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (!(std::fabs(det) > 1e-18)) return std::nullopt;
  const double u = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / det;
  const double v = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / det;
  return a.z + u * (b.z - a.z) + v * (c.z - a.z);
}

}  // namespace

std::optional<double> entity_z_at_point(const doc::EntityKind& kind, double x, double y) {
  const Vec2 p{x, y};
  if (const auto* l = kind.get_if<doc::Line>()) return finite(z_at(l->a, l->b, nearest_t(l->a, l->b, p)));
  if (const auto* pt = kind.get_if<doc::Point>()) return finite(pt->p.z);
  if (const auto* c = kind.get_if<doc::Circle>()) return finite(c->center.z);
  if (const auto* a = kind.get_if<doc::Arc>()) return finite(a->center.z);
  if (const auto* t = kind.get_if<doc::Text>()) return finite(t->insert.z);
  if (const auto* i = kind.get_if<doc::Insert>()) return finite(i->insert.z);
  if (const auto* pl = kind.get_if<doc::LwPolyline>())
    return pl->elevation != 0 ? finite(pl->elevation) : std::nullopt;
  if (const auto* pl = kind.get_if<doc::Polyline3d>()) {
    const std::size_t n = pl->points.size();
    if (n == 0) return std::nullopt;
    if (n == 1) return finite(pl->points[0].z);
    std::optional<double> best_z;
    double best_d = 0;
    const std::size_t segments = pl->closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Vec3& a = pl->points[i];
      const Vec3& b = pl->points[(i + 1) % n];
      const double t = nearest_t(a, b, p), d = plan_distance(a, b, t, p);
      if (!best_z || d < best_d) best_z = z_at(a, b, t), best_d = d;
    }
    return best_z ? finite(*best_z) : std::nullopt;
  }
  if (const auto* f = kind.get_if<doc::Face3d>()) {
    const auto& c = f->corners;
    if (auto z = plane_z(c[0], c[1], c[2], p)) return finite(*z);
    if (auto z = plane_z(c[0], c[2], c[3], p)) return finite(*z);
    return std::nullopt;
  }
  return std::nullopt;
}

double elevation_at_point(const Session& session, double x, double y) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.0;
  const doc::Drawing& d = *slot->drawing;
  const double fallback = doc::header_real_or(d.header, "ELEVATION", 0.0);
  const std::optional<doc::Handle> h = pick_object_at_point(session, x, y);
  if (!h) return fallback;
  const doc::SharedEntity* e = doc::entity_by_handle(d, *h);
  if (!e || !*e) return fallback;
  return entity_z_at_point((*e)->kind, x, y).value_or(fallback);
}

}  // namespace quodra::engine
