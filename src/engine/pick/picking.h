// The object under a point: the nearest shown entity within an aperture, point markers
// first, then the topmost outline, texts merely near the point last.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/spatial/spatial_cache.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;
struct Candidate;
namespace pick {
struct NearLookup;
}

/// A pick answered on behalf of an object named by its handle (an entity name handed
/// to a selection prompt): the point being submitted and the object.
struct PickHint {
  doc::Handle handle;
  geom::Vec2 point;
};

/// The answer of a session pick: no current document, or the handle found (if any).
struct SessionPick {
  bool no_document = false;
  std::optional<doc::Handle> handle;
};

using PickFilter = std::function<bool(const doc::Entity&)>;

/// 0 for a point, 2 for a text whose box does not hold the point, 1 for the rest.
int pick_hit_class(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p);

/// True when the candidate's box, grown by the aperture, meets the pick box.
bool pick_box_prefilter(const doc::Drawing& drawing, const Candidate& candidate, double aperture,
                        const geom::Extents& pick_box);
/// The same within one query that keeps its near context across entities.
bool pick_box_prefilter(const doc::Drawing& drawing, const Candidate& candidate, double aperture,
                        const geom::Extents& pick_box, pick::NearLookup& near);

/// Whether the entity is drawn within the aperture of the point (block references by
/// their drawn content and the outline of their extents).
bool entity_hit_within_aperture(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p, double aperture);
/// The same within one query that keeps its near context across entities.
bool entity_hit_within_aperture(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p, double aperture,
                                pick::NearLookup& near);

/// The nearest entity of the space under the point; walks candidates topmost first.
std::optional<doc::Handle> pick_nearest_entity(const doc::Drawing& drawing, SpaceRef space,
                                               const CachedSpatialIndex* index, double x, double y, double aperture,
                                               const PickFilter& filter, bool second_pass);

/// Every shown entity of the space hit within the tolerance of the point, in draw order,
/// except that the preferred one comes first: the first point entity, else the first
/// ordinary hit, else the first text merely near the point.
std::vector<doc::Handle> entities_at_point(const doc::Drawing& drawing, SpaceRef space, geom::Vec2 p,
                                           double tolerance);

/// Outlines first (texts, solids, traces, tables and tolerances refused), then everything.
std::optional<doc::Handle> pick_at_point_prefer_outlines(const doc::Drawing& drawing, SpaceRef space, double x,
                                                         double y, double aperture);

/// Drawing-level hit test with an explicit aperture, every entity accepted.
std::optional<doc::Handle> hit_test_point(const doc::Drawing& drawing, SpaceRef space, double x, double y,
                                          double aperture);

/// The pick aperture in drawing units: max(pick box, 1) × view height ÷ max(canvas
/// height, 1) × 1.5.
double pick_aperture(double pickbox, double view_height, double canvas_height);

/// The canvas pick under the cursor in the current space, honouring a pick hint whose
/// point equals (x, y) exactly.
SessionPick pick_entity_at_point(const Session& session, double x, double y, const std::optional<PickHint>& hint = {});

/// The handle under the point in the current space; none without a document.
std::optional<doc::Handle> pick_object_at_point(const Session& session, double x, double y);

/// The object at the point in the space (none: model space) within the aperture, by the
/// drawing-level hit test; a pick at exactly the point of the object being handed over
/// from the selection-cycling list answers with that object (none when it is gone or
/// lies in another space).
SessionPick pick_object_cycling(const Session& session, SpaceRef space, double x, double y, double aperture);

/// `pick_object_cycling` in the current space with the pick aperture of the current view.
std::optional<doc::Handle> pick_object_cycling_at_point(const Session& session, double x, double y);

/// What the last cycling pick hit, so that picking the same point again in the same
/// space goes on to the next object there.
struct PickCycle {
  std::optional<geom::Vec2> point;
  std::optional<std::string> space;
  doc::Handle last;
};

/// The object at the point in the current space within the tolerance; repeated at the
/// same point, the next object there (after the last, the first again). None without a
/// document or when nothing is there.
std::optional<doc::Handle> pick_next_object_at_point(const Session& session, geom::Vec2 p, double tolerance,
                                                     PickCycle& cycle);

}  // namespace quodra::engine
