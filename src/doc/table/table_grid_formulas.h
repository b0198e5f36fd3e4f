// Formulas follow the grid: after a row or column is inserted or deleted, every formula
// of the table has its cell and range references moved with the cells they name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "doc/entity/sheet_kinds.h"

namespace quodra::doc {

enum class GridChange : std::uint8_t { RowInserted, RowDeleted, ColumnInserted, ColumnDeleted };

/// Rewrites the references of every formula cell for the change at that index.
void shift_table_formulas(Table& t, GridChange change, std::size_t at);

}  // namespace quodra::doc
