/*
 * Collects the object snaps around the pointer into an ordered list and steps through it on
 * request. The list is rebuilt on each call that shows a candidate, from the drawing, the modes in
 * force and the active prompt; between calls SnapCycle keeps just the anchor, the index and two
 * flags. The caller sets `requested` before calling cycle_snap_candidates, which consumes it.
 */
#include "engine/canvas_input/snap_cycle.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "doc/drawing.h"
#include "engine/canvas_input/cursor_point.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/snap/osnap_cursor.h"
#include "engine/snap/osnap_modes.h"
#include "engine/spatial/spatial_cache.h"

namespace quodra::engine {

namespace {

// The modes in the order the cycle offers their single-mode snaps.
constexpr std::uint32_t kCycleModes[] = {kOsnapEnd,          kOsnapMid,        kOsnapCenter,      kOsnapGeometricCenter,
                                         kOsnapNode,         kOsnapQuadrant,   kOsnapIntersection, kOsnapExtension,
                                         kOsnapInsertion,    kOsnapPerpendicular, kOsnapTangent,  kOsnapNearest,
                                         kOsnapApparent,     kOsnapParallel};

// With a window corner pending, the next point belongs to the selection window, so no snap is
// cycled there.
bool point_prompt_now(Session& session) {
  const std::optional<Prompt> prompt = active_prompt(session);
  return prompt && is_point_prompt(*prompt) && !session.window_corner;
}

}  // namespace

bool is_point_prompt(const Prompt& prompt) {
  if (!prompt.point || prompt.select || prompt.single_object) return false;
  return prompt.modifiers_at_select || prompt.text.size() < 6 || !prompt.text.starts_with("Select");
}

std::uint32_t cursor_snap_modes(const Session& session) {
  const Settings settings = effective_drafting_settings(session);
  // An override replaces OSMODE whole, suspend bit included, so a one-shot midpoint snap works
  // while the running snaps are suspended.
  std::uint32_t modes = snap_override_modes(session).value_or(settings.osmode);
  if (modes & kOsnapSuspended) return 0;
  // The hatch bit is no snap of its own: it is removed before the empty test and set again from
  // OSNAPHATCH alone. A set holding nothing else gives 0.
  modes &= ~kOsnapHatch;
  if (modes == 0) return 0;
  return modes | (settings.osnaphatch ? kOsnapHatch : 0u);
}

std::vector<SnapResult> snap_candidates(Session& session, geom::Vec2 pointer, double aperture) {
  std::vector<SnapResult> out;
  DocumentSlot* slot = session.current_document();
  const std::uint32_t modes = cursor_snap_modes(session);
  if (!slot || !slot->drawing || modes == 0 || !std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return out;
  const doc::Drawing& drawing = *slot->drawing;
  const SnapViewContext view = current_view_context(*slot);
  // Held in a local because the lambda below passes its raw pointer to every query.
  const SharedSpatialIndex index = spatial_index_for_space(drawing, view.space ? SpaceRef(*view.space) : std::nullopt);
  const std::optional<Prompt> prompt = active_prompt(session);
  const std::optional<geom::Vec2> last =
      prompt && prompt->base_point ? std::optional(geom::Vec2{session.last_point.x, session.last_point.y}) : std::nullopt;
  const bool deferred = prompt && prompt->deferred_snap;
  auto snap_with = [&](std::uint32_t m) {
    return osnap_at_cursor(drawing, view, index.get(), pointer.x, pointer.y, aperture, m, last, deferred).result;
  };
  const std::uint32_t hatch = modes & kOsnapHatch;
  // The query with all modes together comes first, so index 0 is the snap the running modes find.
  if (SnapResult first = snap_with(modes); first.where != SnapWhere::None) out.push_back(std::move(first));
  std::vector<SnapResult> single;
  for (std::uint32_t m : kCycleModes)
    if (modes & m)
      if (SnapResult r = snap_with(m | hatch); r.where != SnapWhere::None) single.push_back(std::move(r));
  // Stable, so equal distances keep the order of kCycleModes: an endpoint and an intersection at
  // the same corner come out endpoint first.
  std::stable_sort(single.begin(), single.end(), [&](const SnapResult& a, const SnapResult& b) {
    // IEEE total order: a distance that is not a number still sorts, and the sort stays sound.
    return std::strong_order(geom::length(a.point - pointer), geom::length(b.point - pointer)) < 0;
  });
  const double same = aperture * 1e-6;
  for (SnapResult& r : single) {
    // Compared with `out`, which already holds the running snap, so its single-mode twin is
    // dropped too. Two modes at one place both stay.
    const bool listed = std::ranges::any_of(
        out, [&](const SnapResult& o) { return o.mode == r.mode && geom::length(o.point - r.point) <= same; });
    if (!listed) out.push_back(std::move(r));
  }
  return out;
}

std::optional<SnapResult> cycle_snap_candidates(Session& session, SnapCycle& cycle, geom::Vec2 pointer,
                                                double aperture) {
  const bool requested = std::exchange(cycle.requested, false);
  const bool near_anchor = std::isfinite(aperture) && geom::length(pointer - cycle.anchor) <= aperture;
  if (cycle.active && !near_anchor) cycle.active = false;
  if (requested) {
    if (cycle.active) {
      ++cycle.index;
    } else {
      // Starts at 1 because entry 0 is the running snap. With a single candidate 1 % 1 = 0 shows
      // that one.
      cycle = {false, true, pointer, 1};
    }
  }
  if (!cycle.active || !point_prompt_now(session)) return std::nullopt;
  std::vector<SnapResult> candidates = snap_candidates(session, pointer, aperture);
  if (candidates.empty()) return std::nullopt;
  // The index grows without bound and the list may change length between calls: index 5 with 4
  // candidates shows entry 1.
  SnapResult chosen = std::move(candidates[cycle.index % candidates.size()]);
  // Applied last, so order and duplicates are judged by the unconstrained points.
  chosen.point = point_modifier_constraint(session).apply(chosen.point);
  return chosen;
}

}  // namespace quodra::engine
