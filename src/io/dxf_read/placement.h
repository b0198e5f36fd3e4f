// Placing the ENTITIES-section entities in model space and the layouts, and the
// draw-order tables of the file.
#pragma once

#include <compare>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "io/dxf_read/blocks.h"

namespace quodra::io {

struct DrawOrderTable {
  std::string owner_key;  // block record handle key
  std::unordered_map<std::uint64_t, std::uint64_t> sort_handles;
};

/// Puts the entities in model space or their layouts, in list order, after ensuring the
/// layers named in `layers_used` (each once, in the order the entities first use them).
void place_section_entities(doc::Drawing& d, std::vector<PlacedEntity> entities,
                            const std::vector<doc::SharedName>& layers_used, const DxfReadContext& ctx,
                            const LayoutTargets& targets);

/// Where an entity goes when a store is put in draw order: entities with a non-zero sort
/// value in ascending value, ties and the zero values (last) in input order.
struct DrawOrderKey {
  bool zero = false;
  std::uint64_t value = 0;
  std::size_t position = 0;
  friend auto operator<=>(const DrawOrderKey&, const DrawOrderKey&) = default;
};
/// One key per entity of the store, in input order, positions counted from `first`: the
/// sort value is the map's for the entity's handle, or the handle itself.
std::vector<DrawOrderKey> draw_order_key(const std::vector<doc::SharedEntity>& entities,
                                         const std::unordered_map<std::uint64_t, std::uint64_t>& sort_handles,
                                         std::size_t first);

/// A SORTENTSTABLE object; none when it has no entries.
std::optional<DrawOrderTable> read_sortents_table(DxfPairs pairs);

/// Puts a store's entities in the order of their sort handles (an entity missing from the
/// map sorts by its own handle, a sort handle of 0 goes last, ties keep their order) and
/// rebuilds the store; the records themselves are not copied.
void apply_sort_order(doc::EntityStore& store, const std::unordered_map<std::uint64_t, std::uint64_t>& sort_handles);

void apply_draw_order_tables(doc::Drawing& d, const std::vector<DrawOrderTable>& tables, const DxfReadContext& ctx,
                             const LayoutTargets& targets);

}  // namespace quodra::io
