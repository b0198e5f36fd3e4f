// The graphics of tables as anonymous block content, for files whose readers draw the
// block rather than the record.
#pragma once

#include <string>
#include <vector>

#include "doc/drawing.h"

namespace quodra::io {

class FileRecords;

/// The cell fills, borders and texts of a table in the block's own coordinates: its top left
/// corner at the origin, where the table record's insertion point puts it; every entity on
/// `layer` (the table's own). A text names a style of `records` (those of the file written).
std::vector<doc::Entity> table_block_entities(const doc::Drawing& d, const FileRecords& records, const doc::Table& t,
                                              const std::string& layer);

}  // namespace quodra::io
