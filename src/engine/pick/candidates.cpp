// Candidate entities of a query box.
#include "engine/pick/candidates.h"

#include <algorithm>

namespace quodra::engine {

std::vector<Candidate> space_candidates(const doc::EntityStore& store, const CachedSpatialIndex* index,
                                        const geom::Extents& box, bool with_unbounded, bool reverse) {
  std::vector<Candidate> out;
  std::optional<std::vector<std::uint32_t>> positions;
  // No value means the box cannot be searched and leads to the full list below; an empty list
  // means that nothing was found.
  if (index) positions = index_query_box(*index, box, with_unbounded);
  if (positions) {
    out.reserve(positions->size());
    for (std::uint32_t pos : *positions) {
      std::uint32_t local = 0;
      const ChunkBoxCache* c = index->cache_at(pos, local);
      if (!c) continue;
      out.push_back({c->source->entities[local].get(), &c->extents[local], &c->index_boxes[local]});
    }
  } else {
    out.reserve(store.count());
    // The null boxes tell callers to measure for themselves. Neither the box nor with_unbounded
    // filters here, so callers must still test each entity, infinite ones included.
    store.for_each([&](const doc::Entity& e) { out.push_back({&e, nullptr, nullptr}); });
  }
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace quodra::engine
