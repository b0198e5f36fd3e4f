// Picking what a typed dimension command measures.
#include "engine/cmd/dim/dim_picks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/transform.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/views/document_views.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Block references nest at most this deep, and one search looks at most at this many
// entities of block content: a pick must answer at once, whatever the drawing holds.
constexpr int kMaxBlockDepth = 16;
constexpr std::size_t kMaxBlockEntities = 200000;

const doc::EntityKind* current_kind(const Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
  return e && *e ? &(*e)->kind : nullptr;
}

std::optional<geom::CircleGeom> circle_of(const doc::EntityKind& k) {
  if (const auto* c = k.get_if<doc::Circle>()) return geom::CircleGeom{c->center.xy(), c->radius};
  if (const auto* a = k.get_if<doc::Arc>()) return geom::CircleGeom{a->center.xy(), a->radius};
  return std::nullopt;
}

double distance_to_segment(const geom::Segment& s, Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
    const Vec2 d = l->end - l->start;
    const double len2 = geom::dot(d, d);
    if (!(std::sqrt(len2) > 1e-9)) return geom::length(p - l->start);
    const double t = std::clamp(geom::dot(p - l->start, d) / len2, 0.0, 1.0);
    return geom::length(p - (l->start + d * t));
  }
  const geom::ArcGeom& a = std::get<geom::ArcSegment>(s).arc;
  const double angle = std::atan2(p.y - a.center.y, p.x - a.center.x);
  if (geom::angle_in_sweep(angle, a)) return std::abs(geom::length(p - a.center) - a.radius);
  const auto on = [&](double t) { return a.center + Vec2{std::cos(t), std::sin(t)} * a.radius; };
  return std::min(geom::length(p - on(a.start_angle)), geom::length(p - on(a.end_angle)));
}

// The nearest circle or arc inside a block reference, in drawing coordinates.
struct BlockCircleSearch {
  const doc::Drawing& drawing;
  Vec2 point;
  double aperture;
  std::size_t visited = 0;
  std::optional<geom::CircleGeom> best;
  double best_distance = std::numeric_limits<double>::infinity();

  void visit(const doc::Insert& ins, const geom::Affine2& parent, int depth) {
    if (depth > kMaxBlockDepth) return;
    const doc::SharedBlock block = doc::block_by_name(drawing, ins.block);
    if (!block) return;
    const geom::Affine2 t = geom::affine2_compose(parent, doc::insert_transform(ins, block->base_point.xy()));
    // Only a similarity keeps a circle a circle.
    const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    const bool similar = std::abs(sx - sy) <= 1e-9 * std::max(sx, sy) && std::abs(t.a * t.c + t.b * t.d) <= 1e-9 * sx * sy;
    block->entities.for_each([&](const doc::Entity& e) {
      if (++visited > kMaxBlockEntities) return;
      if (const auto* inner = e.kind.get_if<doc::Insert>()) return visit(*inner, t, depth + 1);
      const std::optional<geom::CircleGeom> c = circle_of(e.kind);
      if (!c || !similar) return;
      geom::CircleGeom placed{t.apply(c->center), std::abs(c->radius) * sx};
      double d = std::abs(geom::length(point - placed.center) - placed.radius);
      if (const auto* a = e.kind.get_if<doc::Arc>()) {
        // The arc's ends in drawing coordinates; a mirror runs the sweep the other way.
        const auto end_angle = [&](double t0) {
          const Vec2 q = t.apply(c->center + Vec2{std::cos(t0), std::sin(t0)} * std::abs(c->radius));
          return std::atan2(q.y - placed.center.y, q.x - placed.center.x);
        };
        double s0 = end_angle(a->start), s1 = end_angle(a->end);
        if (t.det() < 0) std::swap(s0, s1);
        const geom::ArcGeom arc{placed.center, placed.radius, geom::normalize_angle(s0), geom::normalize_angle(s1)};
        d = distance_to_segment(geom::ArcSegment{arc, true}, point);
      }
      if (d <= aperture && d < best_distance) {
        best_distance = d;
        best = placed;
      }
    });
  }
};

}  // namespace

std::optional<doc::Handle> dimension_pick_at_point(const Session& session, Vec2 point) {
  return pick_object_cycling_at_point(session, point.x, point.y);
}

std::optional<geom::CircleGeom> circle_or_arc_by_handle(const Session& session, doc::Handle handle) {
  const doc::EntityKind* k = current_kind(session, handle);
  return k ? circle_of(*k) : std::nullopt;
}

std::optional<geom::CircleGeom> pick_circle_or_arc(const Session& session, Vec2 point) {
  const std::optional<doc::Handle> h = dimension_pick_at_point(session, point);
  const doc::EntityKind* k = h ? current_kind(session, *h) : nullptr;
  if (!k) return std::nullopt;
  std::optional<geom::CircleGeom> found = circle_of(*k);
  if (const auto* ins = k->get_if<doc::Insert>()) {
    const DocumentSlot& slot = *session.current_document();
    BlockCircleSearch search{*slot.drawing, point,
                             pick_aperture(session.settings.pickbox, current_working_view(slot).height,
                                           session.canvas_height)};
    search.visit(*ins, geom::Affine2{}, 1);
    found = search.best;
  }
  if (!found || !std::isfinite(found->center.x) || !std::isfinite(found->center.y) ||
      !std::isfinite(found->radius) || !(found->radius > 0))
    return std::nullopt;
  return found;
}

std::optional<geom::Segment> first_segment_of(const Session& session, doc::Handle handle) {
  const doc::EntityKind* k = current_kind(session, handle);
  if (!k) return std::nullopt;
  for (const geom::Curve& c : doc::entity_curves(*k))
    if (const auto* s = std::get_if<geom::Segment>(&c)) return *s;
  return std::nullopt;
}

std::pair<Vec2, Vec2> segment_end_points(const geom::Segment& s) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return {l->start, l->end};
  const geom::ArcSegment& a = std::get<geom::ArcSegment>(s);
  const auto on = [&](double t) { return a.arc.center + Vec2{std::cos(t), std::sin(t)} * a.arc.radius; };
  const Vec2 from = on(a.arc.start_angle), to = on(a.arc.end_angle);
  return a.ccw ? std::pair{from, to} : std::pair{to, from};
}

std::optional<geom::Segment> nearest_segment_of(const Session& session, doc::Handle handle, Vec2 point) {
  const doc::EntityKind* k = current_kind(session, handle);
  if (!k) return std::nullopt;
  if (const auto* l = k->get_if<doc::Line>()) return geom::LineGeom{l->a.xy(), l->b.xy()};
  if (const auto* a = k->get_if<doc::Arc>())
    return geom::ArcSegment{geom::ArcGeom{a->center.xy(), std::abs(a->radius), geom::normalize_angle(a->start),
                                          geom::normalize_angle(a->end)},
                            true};
  const auto* pl = k->get_if<doc::LwPolyline>();
  if (!pl) return std::nullopt;
  std::optional<geom::Segment> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const geom::Segment& s : geom::polyline_segments({pl->vertices, pl->closed})) {
    const double d = distance_to_segment(s, point);
    if (!best || d < best_distance) {
      best = s;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace quodra::engine
