#include "engine/pick/entity_heights.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace quodra::engine {

namespace {

using geom::Vec2;
using geom::Vec3;

// The parameter of the point of segment a-b nearest (x, y) in plan; 0 for a segment
// without plan length.
double nearest_t(const Vec3& a, const Vec3& b, Vec2 p) {
  const Vec2 d{b.x - a.x, b.y - a.y};
  const double len2 = d.x * d.x + d.y * d.y;
  return len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0) : 0.0;
}

double z_at(const Vec3& a, const Vec3& b, double t) { return a.z + t * (b.z - a.z); }

double plan_distance(const Vec3& a, const Vec3& b, double t, Vec2 p) {
  return std::hypot(a.x + t * (b.x - a.x) - p.x, a.y + t * (b.y - a.y) - p.y);
}

// An extrusion along the z axis, either way; a NaN component counts as tilted.
bool z_aligned(const Vec3& extrusion) { return std::fabs(extrusion.x) < 1e-9 && std::fabs(extrusion.y) < 1e-9; }

}  // namespace

std::optional<double> triangle_z_at(double x, double y, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(std::fabs(n.z) >= (len + 1) * 1e-12)) return std::nullopt;  // edge-on in plan
  // Crossings of a ray from (x, y) towards +x over the edges a-c, a-b and b-c.
  bool inside = false;
  const auto edge = [&](const Vec3& p, const Vec3& q) {
    if ((p.y > y) != (q.y > y) && p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y) > x) inside = !inside;
  };
  edge(a, c);
  edge(a, b);
  edge(b, c);
  if (!inside) return std::nullopt;
  return a.z - ((x - a.x) * n.x + (y - a.y) * n.y) / n.z;
}

std::optional<double> polyline3d_z_at(double x, double y, std::span<const Vec3> vertices, bool closed) {
  const std::size_t n = vertices.size();
  const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
  if (segments == 0) return n ? std::optional(vertices[0].z) : std::nullopt;
  const Vec2 p{x, y};
  std::optional<double> best_z;
  double best_d = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec3& a = vertices[i];
    const Vec3& b = vertices[(i + 1) % n];
    const double t = nearest_t(a, b, p), d = plan_distance(a, b, t, p);
    // Total order of the distances: a NaN sorts after every number; ties keep the earlier.
    if (!best_z || std::strong_order(d, best_d) < 0) best_z = z_at(a, b, t), best_d = d;
  }
  return best_z;
}

std::optional<double> entity_z_at(const doc::Entity& entity, double x, double y) {
  const doc::EntityKind& kind = entity.kind;
  const Vec3 extrusion = entity.common.extrusion();
  const Vec2 p{x, y};
  std::optional<double> z;
  if (const auto* l = kind.get_if<doc::Line>()) z = z_at(l->a, l->b, nearest_t(l->a, l->b, p));
  else if (const auto* pt = kind.get_if<doc::Point>()) z = pt->p.z;
  else if (const auto* c = kind.get_if<doc::Circle>()) z = c->center.z;
  else if (const auto* a = kind.get_if<doc::Arc>()) z = a->center.z;
  else if (const auto* t = kind.get_if<doc::Text>()) z = t->insert.z;
  else if (const auto* ad = kind.get_if<doc::AttDef>()) z = ad->text.insert.z;
  else if (const auto* m = kind.get_if<doc::MText>()) z = m->insert.z;
  else if (const auto* i = kind.get_if<doc::Insert>()) z = i->insert.z;
  else if (const auto* pl = kind.get_if<doc::LwPolyline>()) {
    // The elevation is measured along the extrusion: a polyline seen from below lies at
    // minus its elevation; a tilted one has no single height in plan.
    if (z_aligned(extrusion) && extrusion.z != 0) z = extrusion.z < 0 ? -pl->elevation : pl->elevation;
  } else if (const auto* pl3 = kind.get_if<doc::Polyline3d>()) {
    z = polyline3d_z_at(x, y, pl3->points, pl3->closed);
  } else if (const auto* f = kind.get_if<doc::Face3d>()) {
    const auto& c = f->corners;
    z = triangle_z_at(x, y, c[0], c[1], c[2]);
    if (!z && c[3] != c[2]) z = triangle_z_at(x, y, c[0], c[2], c[3]);
    if (!z) z = polyline3d_z_at(x, y, c, true);
  }
  return z && std::isfinite(*z) ? z : std::nullopt;
}

}  // namespace quodra::engine
