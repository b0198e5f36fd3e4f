// The spatial index of one space: a box per entity kept per store chunk, an R-tree over
// the bounded boxes and a list of the entities no box can bound (rays, overflowing
// numbers). Chunks are shared between versions of a drawing, so an update rebuilds only
// the box caches of chunks that changed and patches the tree with their entries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/entity_store.h"
#include "geom/types.h"
#include "render/entity_extents.h"

namespace quodra::doc {
struct Drawing;
}
namespace quodra::render {
struct NearContext;
}

namespace quodra::engine {

/// min x, min y, max x, max y.
struct IndexBox {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  /// min ≤ max on both axes (false with NaN).
  bool valid() const { return min_x <= max_x && min_y <= max_y; }
  /// Valid and every number within ±1e150.
  bool bounded() const;
  static IndexBox empty_box();
  friend bool operator==(const IndexBox&, const IndexBox&) = default;
};

/// The box as extents.
inline geom::Extents index_box_extents(const IndexBox& b) { return {{b.min_x, b.min_y}, {b.max_x, b.max_y}}; }

/// The boxes of one chunk's entities, shared between versions of an index.
struct ChunkBoxCache {
  doc::SharedChunk source;               ///< the chunk measured; the same object means unchanged
  std::vector<IndexBox> extents;         ///< one per entity, in chunk order
  std::vector<IndexBox> index_boxes;     ///< one per entity: what the tree holds
  std::vector<std::uint32_t> unbounded;  ///< local indices that no box can bound
  std::uint32_t cache_id = 0;            ///< unique per cache made in this process
};
using SharedBoxCache = std::shared_ptr<const ChunkBoxCache>;

/// One tree entry. A local index that does not fit is stored as 4294967295.
struct SpatialEntry {
  IndexBox box;
  std::uint32_t cache_id = 0;
  std::uint32_t local = 0;
  friend bool operator==(const SpatialEntry&, const SpatialEntry&) = default;
};

/// The (extents, index box) of one entity: the same box, except that a block reference
/// is filed under its extents grown by the reach of its texts beyond them (unbounded
/// when that reach has no bound; `near` is fetched at the first reference) and a text
/// under its extents joined with its laid-out frame. Appends `local` to `unbounded` for
/// rays, construction lines and valid boxes beyond 1e150; a box that is not valid
/// (empty or not a number) goes nowhere, every other one in the tree. The memo keeps
/// block contents measured for the next entities of the same drawing.
std::pair<IndexBox, IndexBox> entity_index_box(const doc::Drawing& drawing, std::uint32_t local,
                                               const doc::Entity& entity, std::vector<std::uint32_t>& unbounded,
                                               render::ExtentsMemo& memo,
                                               std::shared_ptr<render::NearContext>* near = nullptr);

/// Measures every entity of a chunk into a new cache with the next cache id.
SharedBoxCache make_chunk_box_cache(const doc::Drawing& drawing, const doc::SharedChunk& chunk);

/// The tree entries of the caches, in chunk order: one per bounded index box.
std::vector<SpatialEntry> spatial_tree_entries(std::span<const SharedBoxCache> caches);

/// First position plus local index of every unbounded entity, in chunk order.
std::vector<std::uint32_t> unbounded_positions(std::span<const std::pair<std::uint32_t, SharedBoxCache>> caches);

class SpatialIndex {
 public:
  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(SpatialIndex&&) noexcept;
  SpatialIndex& operator=(SpatialIndex&&) noexcept;

  /// Measures every chunk of the space and bulk-loads the tree.
  static SpatialIndex build(const doc::Drawing& drawing, const doc::EntityStore& space);
  /// Bulk-loads a new tree for the space, taking the box caches of chunks that `base`
  /// already measured (the same chunk object) and measuring only the others.
  static SpatialIndex build_reusing(const doc::Drawing& drawing, const doc::EntityStore& space,
                                    const SpatialIndex& base);
  /// An independent copy of the caches' references and the tree, for patching.
  SpatialIndex clone() const;
  /// How many chunks of the space have a box cache here (the same chunk object).
  std::size_t kept_chunks(const doc::EntityStore& space) const;
  /// Brings the index up to the space's current chunks: unchanged chunks keep their
  /// caches and tree entries; the entries of dropped or changed chunks are removed and
  /// those of new caches inserted. Returns the number of chunks measured again.
  std::size_t update(const doc::Drawing& drawing, const doc::EntityStore& space);

  /// Draw-order positions of the tree entries meeting the envelope (touching counts),
  /// in the tree's order; nothing when the first-position map is empty.
  std::vector<std::uint32_t> envelope_positions(const IndexBox& envelope) const;
  /// Positions of the unbounded entities, in draw order.
  std::vector<std::uint32_t> unbounded() const;

  std::size_t tree_size() const;
  /// The box of all tree entries; not valid when the tree is empty.
  IndexBox tree_envelope() const;
  const std::vector<SharedBoxCache>& caches() const { return caches_; }
  const std::unordered_map<std::uint32_t, std::uint32_t>& first_positions() const { return first_positions_; }

 private:
  struct Tree;
  void refresh_positions();
  // Takes the caches and bulk-loads the tree from their bounded boxes.
  void load(std::vector<SharedBoxCache> caches, std::size_t count);
  std::vector<SharedBoxCache> caches_;  // in chunk order
  std::unordered_map<std::uint32_t, std::uint32_t> first_positions_;  // cache id → first position
  std::unique_ptr<Tree> tree_;
};

/// Sorted, de-duplicated positions of the entities whose index boxes meet the box
/// widened by a tolerance, plus the unbounded ones when asked; none when the box is
/// not bounded.
std::optional<std::vector<std::uint32_t>> spatial_query_positions(const SpatialIndex& index, const IndexBox& box,
                                                                  bool with_unbounded);

}  // namespace quodra::engine
