// Picking what a typed dimension command measures.
#include "engine/cmd/dim/dim_picks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/dimensions/dimension_picks.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Looks the handle up afresh on every call. The result is null for no current document, no
// drawing, no such entity or an empty shared entry, so callers need a single test. The pointer
// leads into the drawing's own entity and must not be kept across an edit.
const doc::EntityKind* current_kind(const Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
  return e && *e ? &(*e)->kind : nullptr;
}

// An arc's angles are dropped and the radius is passed on as stored, even if it is zero or
// negative; callers that need a usable circle must check it.
std::optional<geom::CircleGeom> circle_of(const doc::EntityKind& k) {
  if (const auto* c = k.get_if<doc::Circle>()) return geom::CircleGeom{c->center.xy(), c->radius};
  if (const auto* a = k.get_if<doc::Arc>()) return geom::CircleGeom{a->center.xy(), a->radius};
  return std::nullopt;
}

}  // namespace

std::optional<doc::Handle> dimension_pick_at_point(const Session& session, Vec2 point) {
  return pick_object_at_point(session, point.x, point.y);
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
  // A block reference yields nothing from circle_of, so its contents are searched instead. A
  // non-null `k` already proves that the current document and its drawing exist, which is why both
  // are dereferenced here without a test.
  if (const auto* ins = k->get_if<doc::Insert>()) {
    // Inside a block the nearest object decides: a line nearer than a circle means no circle.
    const DocumentSlot& slot = *session.current_document();
    const std::optional<CircleUnderPick> hit = nearest_circle_in_block(
        *slot.drawing, *ins, point,
        pick_aperture(session.settings.pickbox, current_working_view(slot).height, session.canvas_height));
    found = hit ? std::optional<geom::CircleGeom>(geom::CircleGeom{hit->center, hit->radius}) : std::nullopt;
  }
  // Applies to both sources, a direct hit and one inside a block. A NaN or infinite value would
  // otherwise spread into every point of the dimension, and a radius of zero gives no direction to
  // measure along.
  if (!found || !std::isfinite(found->center.x) || !std::isfinite(found->center.y) ||
      !std::isfinite(found->radius) || !(found->radius > 0))
    return std::nullopt;
  return found;
}

std::optional<geom::Segment> first_segment_of(const Session& session, doc::Handle handle) {
  const doc::EntityKind* k = current_kind(session, handle);
  return k ? first_segment_of_entity(*k) : std::nullopt;
}

}  // namespace quodra::engine
