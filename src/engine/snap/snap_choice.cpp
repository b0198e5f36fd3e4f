// The running snap's candidate choice.
#include "engine/snap/snap_choice.h"

#include "engine/snap/osnap_modes.h"

namespace quodra::engine {

namespace {

// The finite test comes first because without a box nothing else here would stop a NaN point.
bool usable_point(geom::Vec2 p, const std::optional<geom::Extents>& box) {
  if (!geom::is_finite(p)) return false;
  return !box || (p.x >= box->min.x && p.x <= box->max.x && p.y >= box->min.y && p.y <= box->max.y);
}

// Both overloads replace the choice only through this function, so an earlier candidate keeps a
// tie whichever list it came from.
void offer(std::optional<SnapChoice>& best, std::uint32_t mode, geom::Vec2 point, double score,
           const doc::Entity* source) {
  if (!best || geom::total_less(score, best->score)) best = SnapChoice{mode, point, score, source};
}

}  // namespace

std::optional<SnapChoice> nearest_snap_candidate(std::span<const SnapCandidate> candidates, geom::Vec2 range_point,
                                                 double range_limit, geom::Vec2 cursor,
                                                 const std::optional<geom::Extents>& box, double aperture,
                                                 std::optional<SnapChoice> fallback) {
  for (const SnapCandidate& c : candidates) {
    // Written as a negated `<=` so that a NaN limit rejects the candidate; `>` would let it
    // through.
    if (!usable_point(c.point, box) || !(geom::length(c.point - range_point) <= range_limit)) continue;
    const double dist = geom::length(c.point - cursor);
    const bool preferred = c.mode == kOsnapEnd || c.mode == kOsnapIntersection;
    // With aperture 10, an endpoint 4 away scores 2.5 and beats a midpoint 3 away. A score can be
    // negative.
    offer(fallback, c.mode, c.point, preferred ? dist - 0.15 * aperture : dist, c.source);
  }
  return fallback;
}

// The range test uses the bare distance; `offset` only handicaps the score. No endpoint bonus
// applies here.
std::optional<SnapChoice> nearest_snap_candidate(std::span<const EdgeSnapCandidate> candidates, double range_limit,
                                                 const std::optional<geom::Extents>& box, double offset,
                                                 std::optional<SnapChoice> fallback) {
  for (const EdgeSnapCandidate& c : candidates)
    if (usable_point(c.point, box) && c.edge_distance <= range_limit)
      offer(fallback, c.mode, c.point, c.edge_distance + offset, c.source);
  return fallback;
}

}  // namespace quodra::engine
