// Placing the ENTITIES-section entities in model space and the layouts, and the
// draw-order tables of the file.
#pragma once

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

/// A SORTENTSTABLE object; none when it has no entries.
std::optional<DrawOrderTable> read_sortents_table(PairSpan pairs);

void apply_draw_order_tables(doc::Drawing& d, const std::vector<DrawOrderTable>& tables, const DxfReadContext& ctx,
                             const LayoutTargets& targets);

}  // namespace quodra::io
