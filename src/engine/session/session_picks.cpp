// Picks on behalf of the session: its current document and space, its pick box and
// canvas, the object handed over from the selection-cycling list.
#include "engine/session/session_picks.h"

#include <algorithm>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

// Model space while work goes through a floating viewport, else the current layout.
std::optional<std::string> pick_space(const DocumentSlot& slot) {
  if (active_viewport(slot)) return std::nullopt;
  return slot.current_layout;
}

// The object named for a pick, when it lies in the space; none otherwise.
std::optional<doc::Handle> named_in_space(const doc::Drawing& d, SpaceRef space, doc::Handle handle) {
  // A handle for which the lookup gives no space ends as none, so callers need no separate check
  // that the object still exists.
  std::optional<doc::Space> where = doc::space_of_entity(d, handle);
  if (!where) return std::nullopt;
  const auto* paper = std::get_if<doc::Space::Paper>(&where->v);
  // A paper space object matches when the space names its layout, a model space object when the
  // space is none. With space "A", an object on layout "B" or in model space gives none.
  const bool same = paper ? (space && *space == paper->layout) : !space;
  return same ? std::optional<doc::Handle>(handle) : std::nullopt;
}

}  // namespace

SessionPick pick_entity_at_point(const Session& session, double x, double y, const std::optional<PickHint>& hint) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return {true, std::nullopt};
  const doc::Drawing& d = *slot->drawing;
  const std::optional<std::string> space = pick_space(*slot);
  // The comparison is exact, without a tolerance, so a hint applies to the very point it was
  // submitted with. Once it applies, its answer is final: a named object in another space gives
  // none instead of falling through to whatever lies under the point.
  if (hint && hint->point.x == x && hint->point.y == y)
    return {false, named_in_space(d, space ? SpaceRef(*space) : std::nullopt, hint->handle)};
  const double aperture = pick_aperture(session.settings.pickbox, current_working_view(*slot).height, session.canvas_height);
  SpaceRef ref = space ? SpaceRef(*space) : std::nullopt;
  return {false, pick_at_point_prefer_outlines(d, ref, x, y, aperture)};
}

// Unlike pick_object_at_point, this takes the space and aperture from the caller, and its result
// keeps "no document" apart from "nothing hit".
SessionPick pick_object_cycling(const Session& session, SpaceRef space, double x, double y, double aperture) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return {true, std::nullopt};
  // The context pairs the handed-over handle with its pick point. It is read here but not cleared,
  // so repeating the pick at that point gives the same object while the context stands.
  if (const auto& chosen = session.pick_context; chosen && chosen->second.x == x && chosen->second.y == y)
    return {false, named_in_space(*slot->drawing, space, chosen->first)};
  return {false, hit_test_point(*slot->drawing, space, x, y, aperture)};
}

// Every command that takes the object under a point comes here, so the object chosen
// from the selection-cycling list is the one it gets.
std::optional<doc::Handle> pick_object_at_point(const Session& session, double x, double y) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::nullopt;
  const std::optional<std::string> space = pick_space(*slot);
  const double aperture = pick_aperture(session.settings.pickbox, current_working_view(*slot).height, session.canvas_height);
  // Taking just the handle merges a missing document and an empty pick into the same none.
  return pick_object_cycling(session, space ? SpaceRef(*space) : std::nullopt, x, y, aperture).handle;
}

std::optional<doc::Handle> pick_next_object_at_point(const Session& session, geom::Vec2 p, double tolerance,
                                                     PickCycle& cycle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const std::optional<std::string> space = pick_space(*slot);
  const std::vector<doc::Handle> hits =
      entities_at_point(*slot->drawing, space ? SpaceRef(*space) : std::nullopt, p, tolerance);
  if (hits.empty()) {
    // An empty pick forgets the previous hit, so the next pick starts at the first object even if
    // it returns to the earlier point.
    cycle = {};
    return std::nullopt;
  }
  std::size_t i = 0;
  // Cycling goes on only from the same exact point and space. With hits {A, B, C}, a last hit of B
  // at index 1 gives (1 + 1) % 3 = 2, so C; after C, (2 + 1) % 3 = 0 leads back to A. If the last
  // object is no longer among the hits, i stays 0.
  if (cycle.point && *cycle.point == p && cycle.space == space) {
    auto at = std::find(hits.begin(), hits.end(), cycle.last);
    if (at != hits.end()) i = static_cast<std::size_t>(at - hits.begin() + 1) % hits.size();
  }
  cycle = {p, space, hits[i]};
  return hits[i];
}

std::optional<geom::Segment> object_segment_near_point(const Session& session, doc::Handle handle, geom::Vec2 point) {
  const DocumentSlot* slot = session.current_document();
  const doc::SharedEntity* e = slot && slot->drawing ? doc::entity_by_handle(*slot->drawing, handle) : nullptr;
  // Both the pointer from the lookup and the shared entity it points to can be empty.
  if (!e || !*e) return std::nullopt;
  const doc::EntityKind& k = (*e)->kind;
  // The segment is planar, so the Z of both ends is dropped.
  if (const auto* l = k.get_if<doc::Line>()) return geom::LineGeom{l->a.xy(), l->b.xy()};
  if (const auto* a = k.get_if<doc::Arc>())
    return geom::ArcSegment{geom::ArcGeom{a->center.xy(), std::abs(a->radius), geom::normalize_angle(a->start),
                                          geom::normalize_angle(a->end)},
                            true};
  const auto* pl = k.get_if<doc::LwPolyline>();
  if (!pl) return std::nullopt;
  const std::vector<geom::Segment> segments = geom::polyline_segments({pl->vertices, pl->closed});
  // The result is a copy of the chosen segment, since the list it comes from is local to this
  // call.
  const std::optional<std::size_t> best = nearest_segment(segments, point);
  return best ? std::optional<geom::Segment>(segments[*best]) : std::nullopt;
}

}  // namespace quodra::engine
