// The object under a point: the nearest shown entity within an aperture, point markers
// first, then the topmost outline, texts merely near the point last.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "doc/handle.h"
#include "engine/spatial/spatial_cache.h"
#include "geom/types.h"

namespace quodra::engine {

struct Candidate;
namespace pick {
struct NearLookup;
}

using PickFilter = std::function<bool(const doc::Entity&)>;

/// 0 for a point, 2 for a text whose box does not hold the point, 1 for the rest.
int pick_class(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p);

/// True when the candidate's box (its extents unless the index gave one), grown by the
/// aperture, meets the aperture square around the point; rays, construction lines and
/// texts always pass.
bool pick_box_test(const doc::Drawing& drawing, const Candidate& candidate, geom::Vec2 p, double aperture);
/// The same within one query that keeps its near context across entities.
bool pick_box_test(const doc::Drawing& drawing, const Candidate& candidate, geom::Vec2 p, double aperture,
                   pick::NearLookup& near);

/// Whether the entity is drawn within the aperture of the point (block references by
/// their drawn content and the outline of their extents).
bool pick_close_test(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p, double aperture);
/// The same within one query that keeps its near context across entities.
bool pick_close_test(const doc::Drawing& drawing, const doc::Entity& entity, geom::Vec2 p, double aperture,
                     pick::NearLookup& near);

/// One entity under a pick, with its `pick_class`.
struct PickHit {
  doc::Handle handle;
  int pick_class = 1;
};

/// The candidates a pick has yet to look at, and the near context it keeps across them.
struct PickCandidates {
  std::span<const Candidate> rest;
  pick::NearLookup* near = nullptr;
  /// Candidates the caller refuses besides those not shown; none when empty.
  const PickFilter* filter = nullptr;
};

/// The next candidate that is shown (and selectable) and passes `pick_box_test` and
/// `pick_close_test`; none when the candidates are exhausted. Called again, it goes on
/// after that hit, so the hits come in candidate order.
std::optional<PickHit> pick_hits(PickCandidates& candidates, const doc::Drawing& drawing, geom::Vec2 p,
                                 double aperture);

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

}  // namespace quodra::engine
