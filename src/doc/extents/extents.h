// The axis-aligned box an entity or a whole space covers on screen and on paper, from
// the stored geometry alone: curves by exact boxes, wide polylines with their widths,
// texts by the estimated boxes of text_boxes.h, block references through their block,
// dimensions by their points with margins from their style, annotative objects at the
// current annotation scale. The one measure behind zoom, plotting, export, the spatial
// index and the saved header's extents.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "geom/types.h"

namespace quodra::doc {

struct BlockDefinition;
struct Drawing;
struct Entity;
class EntityStore;
class PreEditSpaces;

/// The state of one measuring pass over one unchanged drawing: the box of each block's
/// shown members by nesting depth, and the drawing's layer states read once. A caller
/// that keeps one across calls starts a new one whenever the drawing may have changed.
/// Not shared between threads.
struct BlockExtentsCache {
  struct Key {
    const BlockDefinition* block;
    std::uint64_t depth;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.block) ^ (k.depth * 0x9E3779B97F4A7C15ull);
    }
  };
  struct LayerStates;
  std::unordered_map<Key, geom::Extents, KeyHash> blocks;
  std::shared_ptr<const LayerStates> layers;  // built at first need
  /// Points with a coordinate that is not finite (given so, or overflowed), left out of
  /// the boxes of this pass.
  std::uint64_t left_out = 0;
  /// Blocks whose members count for nothing in this pass (a save measures the drawing
  /// without what attached references brought in).
  const std::unordered_set<const BlockDefinition*>* empty_blocks = nullptr;
  /// Dimension handle -> the block whose members are its graphics in this pass, in place
  /// of the one it names (a save measures the blocks it makes for dimensions).
  const std::unordered_map<std::uint64_t, const BlockDefinition*>* dimension_blocks = nullptr;
};

/// What a measuring pass takes otherwise than the drawing stores it.
struct ExtentsSubstitutes {
  const std::unordered_set<const BlockDefinition*>* empty_blocks = nullptr;  ///< see BlockExtentsCache
  const std::unordered_map<std::uint64_t, const BlockDefinition*>* dimension_blocks = nullptr;
  /// The space's entities as they were before an open reference edit (none: as they are).
  const PreEditSpaces* spaces = nullptr;
};

/// Blocks nested this deep add nothing (which also ends a block that holds itself).
inline constexpr std::uint64_t kMaxExtentsDepth = 16;

/// The entity as shown, with a fresh pass in which members on layers that are off do
/// not count. Depth 0 applies the annotation scale; a non-zero depth measures the
/// entity as stored with that many levels of nesting used up.
geom::Extents entity_extents(const Drawing& drawing, const Entity& entity, std::uint64_t depth = 0);
/// The same within a pass: at depth 0 an annotative entity is measured enlarged to the
/// current scale, or not at all where it is hidden there.
geom::Extents entity_extents_at_scale(const Drawing& drawing, const Entity& entity, std::uint64_t depth,
                                      bool include_off_layers, BlockExtentsCache& cache);
/// The entity's geometry by the rules of its kind, without the annotation rule.
geom::Extents accumulate_entity_extents(const Drawing& drawing, const Entity& entity, std::uint64_t depth,
                                        BlockExtentsCache& cache, bool include_off_layers);

/// Model space (no name) or the paper space of the layout with exactly that name
/// (none: empty): every entity that is visible, not on a frozen layer and not hidden;
/// layers that are off count; the members of `substitutes.empty_blocks` do not, and a
/// dimension of `substitutes.dimension_blocks` shows that block; the entities are those of
/// `substitutes.spaces` when given. Measured in parallel.
geom::Extents space_extents(const Drawing& drawing, std::optional<std::string_view> layout,
                            const ExtentsSubstitutes& substitutes = {});
/// The same over one entity store of the drawing.
geom::Extents store_extents(const Drawing& drawing, const EntityStore& store,
                            const ExtentsSubstitutes& substitutes = {});
/// The box of the entities entity_is_shown holds: as store_extents, except that layers
/// that are off take no part, neither the entity's own nor its block members'.
geom::Extents store_shown_extents(const Drawing& drawing, const EntityStore& store);

/// Visible, on a layer that is on and not frozen (or on no known layer), not hidden.
bool entity_is_shown(const Drawing& drawing, const Entity& entity);
/// The same, except that a layer that is off does not matter.
bool entity_shown_for_extents(const Drawing& drawing, const Entity& entity);
/// Whether a block member counts in its block's box: attribute definitions only when
/// constant and shown; visible; layer "0" or unknown, or a layer not frozen that is on
/// (or any, with include_off_layers).
bool block_member_shown(const Drawing& drawing, bool include_off_layers, const Entity& member);

}  // namespace quodra::doc
