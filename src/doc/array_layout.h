// Where the items of an associative array stand, and whether an array block still holds
// them: the layout its parameters give and the check that a block reference shows one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "doc/array_params.h"
#include "geom/types.h"

namespace quodra::doc {

struct Drawing;
struct Entity;
class EntityStore;

/// One item of an array: its numbers, its offset from the base point, its elevation and
/// its rotation (radians).
struct ArrayItem {
  std::uint32_t i = 0, j = 0, level = 0;
  geom::Vec2 offset;
  double z = 0;
  double rotation = 0;
};

/// Items of all levels of valid parameters, saturating at the largest 64-bit value.
std::uint64_t array_item_count(const ArrayParams& p);

/// Calls `f` for each item of valid parameters on the first `levels` levels: level by
/// level, row by row, column (or position) by column.
void for_each_array_item(const ArrayParams& p, std::uint32_t levels, const std::function<void(const ArrayItem&)>& f);

/// The items of all levels in that order; none when the parameters are not valid. Item
/// (0, 0, 0) is always at offset (0, 0).
std::vector<ArrayItem> array_item_offsets(const ArrayParams& p);

/// The rotation by the item's rotation followed by the move by its offset, about the
/// origin of the array block.
geom::Affine2 array_item_affine(const ArrayItem& item);

/// Whether the array block's entities still are the parameters' items: one block
/// reference per item, in item order, each showing the item's replacement block or,
/// for every other item, one and the same block (ASCII case ignored). The names are
/// re-read from the block: each replacement takes its reference's block name, the
/// source the name the first unreplaced reference shows.
bool sync_array_from_block(ArrayParams& p, const EntityStore& block_entities);

/// The parameters kept with the block an entity shows, re-read from that block; none
/// for other entities, for blocks without them and for blocks that no longer match.
std::optional<ArrayParams> associative_array_of(const Drawing& d, const Entity& e);

}  // namespace quodra::doc
