// Circle and arc lookups by handle and under the cursor, and the radial builder.
#include "engine/cmd/dim/dim_radial_geometry.h"

#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "geom/arc.h"
#include "engine/cmd/dim/dim_radial_commit.h"
#include "engine/pick/hit_geometry.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/views/document_views.h"

namespace quodra::engine {

namespace {

constexpr int kMaxBlockDepth = 15;

std::optional<geom::CircleGeom> circle_of_kind(const doc::EntityKind& kind) {
  if (const auto* c = kind.get_if<doc::Circle>()) return geom::CircleGeom{c->center.xy(), c->radius};
  if (const auto* a = kind.get_if<doc::Arc>()) return geom::CircleGeom{a->center.xy(), a->radius};
  return std::nullopt;
}

// The distance from p to a circle or arc (an arc measured to its nearer end when p
// lies off its sweep).
double curve_distance(const doc::EntityKind& kind, geom::Vec2 p, const geom::CircleGeom& c) {
  const double to_circle = std::abs(geom::length(p - c.center) - std::abs(c.radius));
  const auto* a = kind.get_if<doc::Arc>();
  if (!a) return to_circle;
  const geom::ArcGeom arc{c.center, std::abs(c.radius), a->start, a->end};
  return geom::length(p - geom::arc_closest_point(arc, p));
}

// A transform that keeps circles circles: its linear part a rotation times one scale,
// possibly mirrored.
std::optional<double> similarity_scale(const geom::Affine2& t) {
  const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  if (!(sx > 0) || !std::isfinite(sx)) return std::nullopt;
  if (std::abs(sx - sy) > 1e-9 * sx || std::abs(t.a * t.c + t.b * t.d) > 1e-9 * sx * sy) return std::nullopt;
  return sx;
}

struct NearestCircle {
  geom::Vec2 point;
  double aperture = 0;
  std::optional<geom::CircleGeom> best;
  double best_distance = std::numeric_limits<double>::infinity();
  std::size_t budget = 2'000'000;
};

void visit_block(const doc::Drawing& d, const doc::Insert& ins, const geom::Affine2& parent, int depth,
                 NearestCircle& n) {
  if (depth >= kMaxBlockDepth) return;
  const doc::SharedBlock block = doc::block_by_name(d, ins.block);
  if (!block) return;
  for_each_insert_transform(d, ins, [&](const geom::Affine2& inst) {
    if (n.budget == 0) return false;
    --n.budget;
    const geom::Affine2 t = geom::affine2_compose(parent, inst);
    block->entities.for_each([&](const doc::Entity& inner) {
      if (n.budget == 0 || !inner.common.visible) return;
      --n.budget;
      if (const auto* nested = inner.kind.get_if<doc::Insert>()) return visit_block(d, *nested, t, depth + 1, n);
      const std::optional<geom::CircleGeom> local = circle_of_kind(inner.kind);
      const std::optional<double> s = similarity_scale(t);
      if (!local || !s) return;
      const geom::CircleGeom world{t.apply(local->center), std::abs(local->radius) * *s};
      // Measured in the block's own frame, so an arc's sweep keeps its meaning.
      geom::Affine2 inv;
      const double det = t.det();
      inv.a = t.d / det, inv.b = -t.b / det, inv.c = -t.c / det, inv.d = t.a / det;
      inv.e = -(inv.a * t.e + inv.c * t.f), inv.f = -(inv.b * t.e + inv.d * t.f);
      const double dist = curve_distance(inner.kind, inv.apply(n.point), *local) * *s;
      if (dist <= n.aperture && dist < n.best_distance) {
        n.best_distance = dist;
        n.best = world;
      }
    });
    return n.budget > 0;
  });
}

bool usable(const geom::CircleGeom& c) {
  return std::isfinite(c.center.x) && std::isfinite(c.center.y) && std::isfinite(c.radius) && c.radius > 0;
}

}  // namespace

double dim_normalized_angle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, geom::kTau);
  if (r < 0) r += geom::kTau;
  return r >= geom::kTau ? 0.0 : r;
}

geom::Vec2 dim_unit_or_zero(geom::Vec2 v) {
  const double len = geom::length(v);
  if (!(len > 1e-9) || !std::isfinite(len)) return {};
  return v / len;
}

std::optional<geom::CircleGeom> circle_or_arc_of(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  return e ? circle_of_kind((*e)->kind) : std::nullopt;
}

std::optional<geom::CircleGeom> pick_circle_or_arc(const Session& session, geom::Vec2 point) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const std::optional<doc::Handle> hit = pick_object_at_point(session, point.x, point.y);
  if (!hit) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *hit);
  if (!e) return std::nullopt;
  if (std::optional<geom::CircleGeom> c = circle_of_kind((*e)->kind)) {
    c->radius = std::abs(c->radius);
    return usable(*c) ? c : std::nullopt;
  }
  const auto* ins = (*e)->kind.get_if<doc::Insert>();
  if (!ins) return std::nullopt;
  NearestCircle n{point, pick_aperture(session.settings.pickbox, current_working_view(*slot).height,
                                       session.canvas_height)};
  visit_block(*slot->drawing, *ins, geom::Affine2::identity(), 0, n);
  if (n.best && usable(*n.best)) return n.best;
  return std::nullopt;
}

doc::Dimension new_radial_dimension(const Session& session, bool diameter, geom::CircleGeom circle, geom::Vec2 at) {
  const geom::Vec2 c = circle.center;
  const geom::Vec2 p = c + dim_unit_or_zero(at - c) * std::abs(circle.radius);
  doc::Dimension d = diameter ? radial_new_dimension(session, {doc::DimKind::Diameter{}}, c + (c - p), {}, {}, p)
                              : radial_new_dimension(session, {doc::DimKind::Radius{}}, c, {}, {}, p);
  d.text_mid = {at.x, at.y, 0.0};
  d.user_text_pos = true;
  return d;
}

}  // namespace quodra::engine
