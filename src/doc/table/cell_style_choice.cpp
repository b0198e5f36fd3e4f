// The table style and cell style names that a table's cells take.
#include "doc/table/cell_style_choice.h"

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::doc {

// Names are chosen by falling back from the particular to the general: the cell's own style, then
// its row's, then one given by the row's position; a table whose style the drawing lacks gets the
// standard one.
TableStyle table_style_of(const Drawing& d, const Table& t) {
  for (const TableStyle& s : d.table_styles)
    if (base::ascii_iequal(s.name, t.style)) return s;
  return standard_table_style();
}

std::string table_row_style_name(const Table& t, std::size_t row) {
  if (row < t.row_styles.size()) {
    const std::string_view own = base::trim_unicode(t.row_styles[row]);
    if (!own.empty()) return std::string(own);
  }
  if (t.title && row == 0) return "Title";
  // With a title the header is row 1, without one it is row 0.
  if (t.header && row == (t.title ? 1u : 0u)) return "Header";
  return "Data";
}

std::string table_cell_style_name(const Table& t, std::size_t row, std::size_t col) {
  if (row < t.cells.size() && col < t.cells[row].size()) {
    const std::string_view own = base::trim_unicode(t.cells[row][col].style);
    if (!own.empty()) return std::string(own);
  }
  return table_row_style_name(t, row);
}

}  // namespace quodra::doc
