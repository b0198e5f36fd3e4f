// Bringing a table's formula cells up to date: every formula parsed once, evaluated in
// dependency order, its result written into the cell's text as the cell style formats
// it. Cycles, bad references and the size limits end up as error texts in the cells.
#pragma once

#include <cstddef>

#include "doc/entity/sheet_kinds.h"
#include "doc/table_style.h"

namespace quodra::doc {

/// Most formula cells recalculated in one table; past it every formula shows "#LIMIT".
inline constexpr std::size_t kMaxFormulaCells = 20000;
/// Most referenced cells visited in one recalculation, shared by all its formulas.
inline constexpr std::size_t kMaxFormulaVisits = 4000000;

/// Recomputes every formula cell of the table's grid; only cell texts change. True when
/// at least one text changed. `style` is the table style the table uses.
bool recalculate_table_formulas(Table& t, const TableStyle& style);

}  // namespace quodra::doc
