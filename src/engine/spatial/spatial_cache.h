// The process-wide cache of shared, immutable spatial indexes, one per space and
// drawing state: exact hits are reused, a changed space is patched from the most
// recently used index when at least half of its chunks are unchanged, else rebuilt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_store.h"
#include "engine/spatial/spatial_index.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
struct BlockDefinition;
struct DimStyle;
struct TextStyle;
}  // namespace quodra::doc

namespace quodra::engine {

/// Model space (none) or a layout by its exact name.
using SpaceRef = std::optional<std::string_view>;

/// Spaces smaller than this are scanned, not indexed (except through
/// `spatial_index_for_space` when they hold a block reference).
inline constexpr std::size_t kIndexThreshold = 256;

/// Everything besides the entities on which their boxes depend; an index whose
/// context differs from the drawing's is stale.
struct ExtentsContext {
  std::vector<std::pair<std::string, std::shared_ptr<const doc::BlockDefinition>>> blocks;
  std::shared_ptr<const std::vector<doc::DimStyle>> dim_styles;
  double dimscale = 1;
  double anno_ratio = 1;
  bool anno_all_visible = true;
  std::vector<std::string> hidden_layers;
  std::shared_ptr<const std::vector<doc::TextStyle>> text_styles;
  // The process-wide font settings, which decide the faces texts are laid out in.
  std::string fontalt;
  std::string font_fallback;
  std::int64_t attmode = 1;
};

/// One immutable index: the space's store as it was, the context and the tree.
struct CachedSpatialIndex {
  doc::EntityStore store;
  ExtentsContext context;
  SpatialIndex index;
  std::vector<std::uint32_t> chunk_starts;  ///< first position of each chunk of `store`
  std::vector<std::uint32_t> unbounded;     ///< positions of the unbounded entities
  bool patched = false;                     ///< made by patching a previous index

  /// The entity at a draw-order position, or null beyond the store.
  const doc::Entity* entity_at(std::uint32_t position) const;
  /// The (extents, index box) of the entity at a position; null beyond the store.
  const ChunkBoxCache* cache_at(std::uint32_t position, std::uint32_t& local) const;
};
using SharedSpatialIndex = std::shared_ptr<const CachedSpatialIndex>;

/// The effective DIMSCALE: Int, Real, or trimmed Text read as a real; 1 otherwise and
/// when not finite.
double effective_dimscale(const doc::Drawing& drawing);
/// (ratio, all-visible flag) of the current annotation scale and ANNOALLVISIBLE.
std::pair<double, bool> anno_scale_state(const doc::Drawing& drawing);
ExtentsContext extents_context(const doc::Drawing& drawing);
bool index_context_matches(const CachedSpatialIndex& index, const doc::Drawing& drawing);

/// The index for picking, snap and tracking: for 256 entities or more, or for smaller
/// spaces holding a block reference; none for a missing layout or a small space.
SharedSpatialIndex spatial_index_for_space(const doc::Drawing& drawing, SpaceRef space);
/// The same without the block-reference rule.
SharedSpatialIndex spatial_index_if_large(const doc::Drawing& drawing, SpaceRef space);
/// Looks only at the cache, newest first; never builds.
SharedSpatialIndex cached_index_if_current(const doc::Drawing& drawing, SpaceRef space);
/// The cached index of a store of the drawing, built or patched when needed.
SharedSpatialIndex cached_spatial_index(const doc::Drawing& drawing, const doc::EntityStore& space);

/// Ascending draw-order positions of the entities whose envelopes meet the box (padded
/// by a relative tolerance), with the unbounded ones when asked; an inverted box gives
/// only those; none when the box cannot be searched (non-finite or beyond 1e150).
std::optional<std::vector<std::uint32_t>> index_query_box(const CachedSpatialIndex& index, const geom::Extents& box,
                                                          bool include_unbounded);
/// The box of the indexed content, unbounded entities other than rays and xlines included.
geom::Extents indexed_extents(const CachedSpatialIndex& index);

/// The entities of a space that may draw inside the box, in draw order: those whose
/// index boxes meet it and the unbounded ones (an entity without a valid box shows
/// nothing and is left out). None when the space is too small to be indexed, or
/// the box holds all of it or cannot be searched: the caller then draws the whole
/// space. The entities belong to the drawing and live as long as it does.
std::optional<std::vector<const doc::Entity*>> entities_meeting_box(const doc::Drawing& drawing, SpaceRef space,
                                                                    const geom::Extents& box);

/// Number of indexes in the cache (at most 4), for tests.
std::size_t spatial_cache_size();

}  // namespace quodra::engine
