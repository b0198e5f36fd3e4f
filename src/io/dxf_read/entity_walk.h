// The walk over a run of entity records (the ENTITIES section or a block body).
#pragma once

#include <vector>

#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Reads the records in file order into entities with their owner and paper-space
/// flag; multi-record entities consume their follow-up records; handles are settled
/// against the drawing's seed and duplicates renumbered. Dropped records that the file
/// should not have had are added to `skipped`.
std::vector<PlacedEntity> read_entity_section(const std::vector<RecordView>& records, doc::Drawing& d,
                                              DxfReadContext& ctx, std::uint64_t& skipped);

/// The next free handle of the drawing, the seed passing it (saturating).
doc::Handle take_seed_handle(doc::Drawing& d);

}  // namespace quodra::io
