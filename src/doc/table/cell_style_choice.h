// Which table style and which cell style a table's cell takes; shared by the layout,
// the drawing and the formula recalculation so that all three agree.
#pragma once

#include <cstddef>
#include <string>

#include "doc/drawing.h"
#include "doc/entity/sheet_kinds.h"
#include "doc/table_style.h"

namespace quodra::doc {

/// The drawing's table style named by the table (ASCII case ignored, first match), else
/// the imperial "Standard" style with no cell styles of its own.
TableStyle table_style_of(const Drawing& d, const Table& t);

/// The cell style name of a row's cells without a style of their own: the row's style
/// (trimmed, when not blank), else "Title" for row 0 with a title row, "Header" for the
/// header row, else "Data".
std::string table_row_style_name(const Table& t, std::size_t row);

/// The cell's own style (trimmed) when not blank, else the row's.
std::string table_cell_style_name(const Table& t, std::size_t row, std::size_t col);

}  // namespace quodra::doc
