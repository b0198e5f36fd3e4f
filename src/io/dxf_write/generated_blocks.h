// The graphics of dimensions and tables as anonymous block content, for files whose
// readers draw the block rather than the record.
#pragma once

#include <vector>

#include "doc/drawing.h"

namespace quodra::io {

/// Dimension and extension lines, arrows as short ticks, and the text, on layer 0 by block.
std::vector<doc::Entity> dimension_block_entities(const doc::Drawing& d, const doc::Dimension& dim);

/// The cell grid and the cell texts of a table in the block's own coordinates: its top left
/// corner at the origin, where the table record's insertion point puts it.
std::vector<doc::Entity> table_block_entities(const doc::Drawing& d, const doc::Table& t);

/// The measurement text a dimension shows: the override with "<>" replaced, or the
/// measurement in the style's decimals.
std::string dimension_text(const doc::Drawing& d, const doc::Dimension& dim);

}  // namespace quodra::io
