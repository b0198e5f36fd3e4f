// The entities of one space that a query box may concern: from the spatial index when
// there is one and the box can be searched, else every entity of the space.
#pragma once

#include <vector>

#include "engine/spatial/spatial_cache.h"

namespace quodra::engine {

struct Candidate {
  const doc::Entity* entity = nullptr;
  const IndexBox* raw = nullptr;       ///< the entity's own extents, when the index knows them
  const IndexBox* envelope = nullptr;  ///< the box it is filed under, when known
};

/// Candidates of the box in draw order (reversed when asked); unbounded entities only
/// when asked. Without an index (or for a box the index cannot search) every entity.
std::vector<Candidate> space_candidates(const doc::EntityStore& store, const CachedSpatialIndex* index,
                                        const geom::Extents& box, bool with_unbounded, bool reverse);

}  // namespace quodra::engine
