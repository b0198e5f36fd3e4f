// Picked circles in blocks, angle ray ends, first pieces and geometry by handle.
#include "engine/dimensions/dimension_picks.h"

#include <cmath>
#include <limits>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/transform.h"
#include "engine/pick/hit_geometry.h"
#include "engine/session/session.h"
#include "engine/snap/snap_geometry.h"
#include "geom/curve.h"

namespace quodra::engine {

namespace {

// Equal column lengths, a right angle between them and no collapse.
bool is_similarity(const geom::Affine2& t) {
  const double n1 = std::hypot(t.a, t.b), n2 = std::hypot(t.c, t.d);
  double m = std::isnan(n1) ? n2 : std::isnan(n2) ? n1 : std::max(n1, n2);
  // Both tolerances grow with the larger column, so the answer does not depend on the scale:
  // columns (2,0) and (0,2) pass, (2,0) and (0,3) fail because 1 > 3e-9. The sign of the
  // determinant is not tested, so mirrored transforms pass too. A NaN in either column makes a
  // comparison false.
  return std::fabs(n1 - n2) <= 1e-9 * m && n1 > 0 && std::fabs(t.a * t.c + t.b * t.d) <= m * (1e-9 * m);
}

// The state of one search for a circle or arc under the pick: the best hit so far.
struct NearestCircleSearch {
  const doc::Drawing& drawing;
  geom::Vec2 pick;
  double aperture;
  struct Hit {
    double distance;
    std::optional<CircleUnderPick> circle;  // none: an object of another kind
  };
  std::optional<Hit> best;

  void entity(const doc::Entity& e, const geom::Affine2& t) {
    const bool similar = is_similarity(t);
    const auto* circle = e.kind.get_if<doc::Circle>();
    const auto* arc = e.kind.get_if<doc::Arc>();
    const bool round = circle || arc || e.kind.get_if<doc::Ellipse>();
    double d = std::numeric_limits<double>::infinity();
    // Uneven scaling or shear turns a circle into an ellipse, so in that case a round entity is
    // measured by its transformed curves instead of being transformed as an entity.
    if (similar || !round) {
      doc::Entity moved = e;
      doc::transform_entity(moved.kind, t);
      d = entity_pick_distance(drawing, moved, pick.x, pick.y, aperture * 0.25);
    } else {
      for (const geom::Curve& c : doc::entity_curves(e.kind)) {
        const double cd = pick::distance_to_geometry(geom::transform_curve_affine(c, t), pick.x, pick.y);
        if (!std::isnan(cd)) d = std::min(d, cd);
      }
    }
    // An entity without a measurable curve still has an infinite distance here and is dropped; one
    // exactly at the aperture counts.
    if (!std::isfinite(d) || d > aperture) return;
    Hit hit{d, std::nullopt};
    if (similar && (circle || arc)) {
      const doc::Vec3& c = circle ? circle->center : arc->center;
      // In a similarity both columns have the same length, so the first one alone gives the scale:
      // radius 5 with a = 0, b = 2 becomes 10.
      const double r = (circle ? circle->radius : arc->radius) * std::hypot(t.a, t.b);
      hit.circle = CircleUnderPick{t.apply({c.x, c.y}), r};
    }
    // On equal distances a circle replaces an object of another kind; otherwise the one met first
    // stays.
    if (!best || d < best->distance || (d == best->distance && hit.circle && !best->circle)) best = hit;
  }
};

}  // namespace

std::optional<CircleUnderPick> nearest_circle_in_block(const doc::Drawing& drawing, const doc::Insert& insert,
                                                       geom::Vec2 pick, double aperture) {
  NearestCircleSearch search{drawing, pick, aperture};
  // The block is walked as object snap walks it, without culling.
  std::size_t budget = kNearestCircleBudget;
  walk_block_entities(drawing, insert, geom::Affine2::identity(), 0, budget, nullptr, {},
                      [&](const doc::Entity& e, const geom::Affine2& t) { search.entity(e, t); });
  // A nearer object of another kind hides the circle: a line at 0.1 and a circle at 0.3 give none.
  if (!search.best || !search.best->circle) return std::nullopt;
  const CircleUnderPick& c = *search.best->circle;
  if (!std::isfinite(c.center.x) || !std::isfinite(c.center.y) || !std::isfinite(c.radius) || !(c.radius > 0))
    return std::nullopt;
  return c;
}

std::pair<geom::Vec2, doc::DimSnap> angle_ray_end(geom::Vec2 vertex, geom::Vec2 pick, geom::Vec2 start,
                                                  geom::Vec2 end) {
  const double ds = geom::length(start - vertex), de = geom::length(end - vertex);
  // Equal distances count the end as the far one.
  const bool end_is_far = de >= ds;
  const geom::Vec2 far = end_is_far ? end : start, near = end_is_far ? start : end;
  auto unit = [&](geom::Vec2 p) {
    const geom::Vec2 v = p - vertex;
    const double l = geom::length(v);
    return l > 1e-9 ? v * (1 / l) : geom::Vec2{0, 0};
  };
  const geom::Vec2 u = unit(near), f = unit(far), w = unit(pick);
  // The far end wins unless the pick points more towards the near one. With the vertex at 0, start
  // (-1,0), end (3,0) and pick (-2,0), the products are -1 and 1, so the start is taken. A near
  // end on the vertex has no direction and is never chosen; a pick on the vertex gives 0 for both
  // and keeps the far end.
  const bool choose_near = geom::dot(w, f) < geom::dot(w, u) && geom::length(near - vertex) > 1e-9;
  const bool is_end = choose_near ? !end_is_far : end_is_far;
  return {choose_near ? near : far,
          is_end ? doc::DimSnap{doc::DimSnap::End{}} : doc::DimSnap{doc::DimSnap::Start{}}};
}

std::optional<geom::Segment> first_segment_of_entity(const doc::EntityKind& geometry) {
  // Curves of other kinds before the first segment are skipped.
  for (const geom::Curve& c : doc::entity_curves(geometry))
    if (const auto* s = std::get_if<geom::Segment>(&c)) return *s;
  return std::nullopt;
}

std::optional<doc::EntityKind> entity_geometry_by_handle(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  if (!e || !*e) return std::nullopt;
  // The geometry is returned by value, so the caller's result does not depend on the entity
  // staying in the drawing.
  return (*e)->kind;
}

}  // namespace quodra::engine
