// The grid edits' walk over a table's formulas.
#include "doc/table/table_grid_formulas.h"

namespace quodra::doc {

void shift_table_formulas(Table& t, GridChange change, std::size_t at) {
  (void)change;
  (void)at;
  for (std::vector<TableCell>& row : t.cells)
    for (TableCell& cell : row)
      if (cell.formula) {
        // Reference shifting joins here.
      }
}

}  // namespace quodra::doc
