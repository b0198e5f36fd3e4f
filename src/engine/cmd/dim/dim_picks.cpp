// Picking what a typed dimension command measures.
#include "engine/cmd/dim/dim_picks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "engine/dimensions/dimension_picks.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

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
    // Inside a block the nearest object decides: a line nearer than a circle means no circle.
    const DocumentSlot& slot = *session.current_document();
    const std::optional<CircleUnderPick> hit = nearest_circle_in_block(
        *slot.drawing, *ins, point,
        pick_aperture(session.settings.pickbox, current_working_view(slot).height, session.canvas_height));
    found = hit ? std::optional<geom::CircleGeom>(geom::CircleGeom{hit->center, hit->radius}) : std::nullopt;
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
