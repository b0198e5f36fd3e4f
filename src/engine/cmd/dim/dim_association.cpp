// Finding the objects under a new dimension's points.
#include "engine/cmd/dim/dim_association.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/helpers/trim_associations.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Matches definition points to objects purely by position, within a tolerance that grows with the
// coordinates. Most kinds look up each point on its own among the snap points of the space, and
// the best ranked hit becomes its reference. Radius and diameter dimensions instead rebuild the
// circle they measure and search the space for it, so both of their points refer to the same
// object. The drawing is only read, and the references are returned to the caller.
double point_tolerance(Vec2 p) {
  const double ay = std::abs(p.y);
  // At (3000, -500) the larger coordinate gives 3001 × 1e-6, about 0.003; the added 1 keeps the
  // tolerance above zero at the origin.
  return (std::max(std::abs(p.x), std::isnan(ay) ? std::abs(p.x) : ay) + 1) * 1e-6;
}

// An object's first snap point wins, then its other points; centres after those and
// midpoints last.
std::size_t priority(const doc::DimSnap& snap, std::size_t position) {
  // A midpoint at index 2 ranks 102 and a centre at index 0 ranks 50, so an end point at index 1,
  // ranking 1, beats both.
  if (std::holds_alternative<doc::DimSnap::Mid>(snap.v)) return 100 + position;
  if (std::holds_alternative<doc::DimSnap::Center>(snap.v)) return 50 + position;
  return position == 0 ? 0 : 1;
}

double angle_from(Vec2 centre, Vec2 p) { return geom::normalize_angle(std::atan2(p.y - centre.y, p.x - centre.x)); }

// The first circle or arc of the store centred on c with radius r.
std::optional<doc::Handle> circle_measured(const doc::EntityStore& store, Vec2 c, double r) {
  std::optional<doc::Handle> found;
  store.for_each([&](const doc::Entity& e) {
    // The walk goes on after a hit, so later entities are skipped here to keep the first match.
    if (found) return;
    std::optional<std::pair<Vec2, double>> circle;
    if (const auto* ci = e.kind.get_if<doc::Circle>()) circle = {{ci->center.x, ci->center.y}, ci->radius};
    if (const auto* a = e.kind.get_if<doc::Arc>()) circle = {{a->center.x, a->center.y}, std::abs(a->radius)};
    if (!circle) return;
    if (geom::length(circle->first - c) <= point_tolerance(circle->first) &&
        std::abs(circle->second - r) <= (std::abs(r) + 1) * 1e-6)
      found = e.handle;
  });
  return found;
}

struct PointTarget {
  doc::Handle handle;
  doc::DimSnap snap;
};

// The snap point of some object of the space on the point.
std::optional<PointTarget> target_under_point(const doc::Drawing& drawing, const std::optional<std::string>& space,
                                              Vec2 point) {
  // A NaN or infinite point would make the tolerance meaningless, so it matches nothing.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
  const doc::EntityStore* store =
      doc::space_entities(drawing, space ? std::optional<std::string_view>(*space) : std::nullopt);
  if (!store) return std::nullopt;
  const double t = point_tolerance(point);
  std::optional<PointTarget> best;
  std::size_t best_priority = 0;
  store->for_each([&](const doc::Entity& e) {
    // Rank 0 cannot be beaten, so the remaining entities need no snap points computed.
    if (best && best_priority == 0) return;
    const std::vector<AssocSnapPoint> points = entity_assoc_snap_points(e.kind);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!(geom::length(points[i].at - point) <= t)) continue;
      const std::size_t p = priority(points[i].snap, i);
      // The strict comparison keeps the earlier object when two have equal rank.
      if (!best || p < best_priority) {
        best = PointTarget{e.handle, points[i].snap};
        best_priority = p;
      }
    }
  });
  return best;
}

}  // namespace

std::vector<doc::DimAssoc> associate_dimension_points(const doc::Drawing& drawing,
                                                      const std::optional<std::string>& space,
                                                      const doc::Dimension& dim) {
  using K = doc::DimKind;
  std::vector<doc::DimAssoc> out;
  auto try_points = [&](std::initializer_list<std::pair<const char*, const doc::Vec3*>> points) {
    // The order of the list is the order of the references, and a point with no object under it is
    // left out without affecting the others.
    for (const auto& [name, p] : points)
      if (std::optional<PointTarget> t = target_under_point(drawing, space, p->xy()))
        out.push_back(doc::DimAssoc{name, t->handle, t->snap});
  };
  const auto& k = dim.kind.v;
  if (std::holds_alternative<K::Linear>(k) || std::holds_alternative<K::Aligned>(k)) {
    try_points({{"p13", &dim.p13}, {"p14", &dim.p14}});
  } else if (std::holds_alternative<K::Angular>(k)) {
    try_points({{"p13", &dim.p13}, {"p14", &dim.p14}, {"defpt", &dim.defpt}, {"p15", &dim.p15}});
  } else if (std::holds_alternative<K::Angular3P>(k) || std::holds_alternative<K::ArcLength>(k)) {
    try_points({{"p13", &dim.p13}, {"p14", &dim.p14}, {"p15", &dim.p15}});
  } else if (std::holds_alternative<K::Ordinate>(k)) {
    try_points({{"p13", &dim.p13}});
  } else {
    const bool diameter = std::holds_alternative<K::Diameter>(k);
    const Vec2 d = dim.defpt.xy(), p = dim.p15.xy();
    // A diameter's two points are opposite ends: (0, 0) and (10, 0) give centre (5, 0) and radius
    // 5. For a radius, `defpt` is itself the centre.
    const Vec2 c = diameter ? geom::point_midpoint(d, p) : d;
    const double r = diameter ? geom::length(p - d) / 2 : geom::length(p - d);
    const doc::EntityStore* store =
        doc::space_entities(drawing, space ? std::optional<std::string_view>(*space) : std::nullopt);
    const std::optional<doc::Handle> h = store ? circle_measured(*store, c, r) : std::nullopt;
    // Without a matching circle neither point is tied, so these kinds get both references or none.
    if (!h) return out;
    using S = doc::DimSnap;
    // The diameter's first point lies on the circle and is stored as an angle, which in the
    // example above is π, with `p15` at 0.
    if (diameter) out.push_back({"defpt", *h, S{S::OnCircle{angle_from(c, d)}}});
    else out.push_back({"defpt", *h, S{S::Center{}}});
    out.push_back({"p15", *h, S{S::OnCircle{angle_from(c, p)}}});
  }
  return out;
}

}  // namespace quodra::engine
